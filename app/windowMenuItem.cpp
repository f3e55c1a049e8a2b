/*
 * Carries out a Window menu command when the action is triggered. The constructor wires the signal
 * to Action, which looks at the type held at that moment and then calls windowDeclares or a
 * callback from the owner's context.
 */
#include "app/windowMenuItem.h"

#include "app/addedMenuItemStuff.h"
#include "app/windowDeclares.h"
#include "core/TextCompare.h"

#include <QWidget>

namespace pax {

namespace {

void run(const std::function<void()>& action) {
    // Calling an empty std::function throws, so a callback that is not set is skipped.
    if (action) {
        action();
    }
}

} // namespace

windowMenuItem::windowMenuItem(addedMenuItemStuff& owner, QObject* parent)
    : QAction(parent), m_owner(owner) {
    connect(this, &QAction::triggered, this, &windowMenuItem::Action);
}

void windowMenuItem::setType(const QString& type) {
    m_type = type;
}

void windowMenuItem::Action() {
    const addedMenuItemStuff::services& context = m_owner.context();
    if (textEquals(m_type, QStringLiteral("minimize"))) {
        if (QWidget* front = m_owner.getFrontmostVisibleWindow()) {
            windowDeclares::SetWindowCollapsed(*front);
        }
    } else if (textEquals(m_type, QStringLiteral("zoom"))) {
        if (QWidget* front = m_owner.getFrontmostVisibleWindow()) {
            windowDeclares::setCarbonWindowZoomed(*front);
        }
    } else if (textEquals(m_type, QStringLiteral("bringAllToFront"))) {
        // Hidden windows are shown first because the raising step passes over invisible ones; the
        // list is fetched afterwards, so it reflects what the callback did.
        run(context.showHidingWindows);
        windowDeclares::bringVisibleCarbonWindowsForward(m_owner.windowsFrontToBack());
        run(context.bringAppToFront);
    } else if (textEquals(m_type, QStringLiteral("WindowLog"))) {
        run(context.showLogWindow);
    } else if (textEquals(m_type, QStringLiteral("WindowMain"))) {
        run(context.showMainWindow);
    }
}

} // namespace pax
