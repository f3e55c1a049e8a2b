/*
 * Adds items to two menus of the menu bar, each looked up by name; when the menu is not found, the
 * set-up does nothing. The Window menu is filled from a table in the table's order, and a second
 * call would append the whole table again. The File menu's part is instead removed and rebuilt at
 * each call, for whichever window is then the frontmost visible one, so it can be run repeatedly.
 */
#include "app/addedMenuItemStuff.h"

#include "app/Menu.h"
#include "app/fileMenuItem.h"
#include "app/windowMenuItem.h"

#include <QCoreApplication>
#include <QMenu>
#include <QWidget>

namespace pax {

namespace {

// One row of the Window menu. A null type leaves the item's type unset, as for the separators, and
// an empty key combination means no shortcut.
struct windowItemDefinition {
    const char* type;
    const char* caption;
    QKeyCombination keys;
};

// The captions are only marked for translation here; the lookup happens when the menu is filled,
// so a translator has to be installed before that.
const windowItemDefinition windowItems[] = {
    {"minimize", QT_TRANSLATE_NOOP("addedMenuItemStuff", "Minimize"), Qt::CTRL | Qt::Key_M},
    {"zoom", QT_TRANSLATE_NOOP("addedMenuItemStuff", "Zoom"), {}},
    {nullptr, "-", {}},
    {"WindowMain", QT_TRANSLATE_NOOP("addedMenuItemStuff", "Main Window"), {}},
    {"WindowLog", QT_TRANSLATE_NOOP("addedMenuItemStuff", "Log Window"), Qt::CTRL | Qt::Key_L},
    {nullptr, "-", {}},
    {"bringAllToFront", QT_TRANSLATE_NOOP("addedMenuItemStuff", "Bring All To Front"), {}},
};

// As the menu bar's own items: one bar serves every window, so their keys act from all of them.
void giveKeys(QAction& item, const QKeySequence& keys) {
    item.setShortcut(keys);
    item.setShortcutContext(Qt::ApplicationShortcut);
}

} // namespace

addedMenuItemStuff::addedMenuItemStuff(Menu& menu, services context)
    : QObject(&menu), m_menu(menu), m_context(std::move(context)) {}

void addedMenuItemStuff::windowMenuSetUp(bool) {
    QMenu* windowMenu = m_menu.menu(QStringLiteral("theWindowMenu"));
    if (!windowMenu) {
        return;
    }
    for (const windowItemDefinition& row : windowItems) {
        auto* item = new windowMenuItem(*this, windowMenu);
        if (row.type) {
            item->setType(QString::fromLatin1(row.type));
        }
        const QString caption = QCoreApplication::translate("addedMenuItemStuff", row.caption);
        if (caption == QLatin1String("-")) {
            item->setSeparator(true);
        } else {
            item->setText(caption);
            if (row.keys != QKeyCombination()) {
                giveKeys(*item, QKeySequence(row.keys));
            }
        }
        windowMenu->addAction(item);
    }
}

QMenu* addedMenuItemStuff::fileMenu() const {
    return m_menu.menu(QStringLiteral("theFileMenu"));
}

void addedMenuItemStuff::fileMenuSetup() {
    QMenu* menu = fileMenu();
    if (!menu) {
        return;
    }
    // The earlier run's items go, whatever became of the windows since. Deleted later, as this
    // runs while a key of one of them is being matched; without its key and out of the menu, the
    // old item can no longer be chosen meanwhile.
    const QList<QAction*> items = menu->actions();
    // The list is a copy, so removing items does not disturb the loop. The cast picks out the
    // items made here and leaves the menu's other ones alone.
    for (QAction* item : items) {
        if (auto* ours = dynamic_cast<fileMenuItem*>(item)) {
            menu->removeAction(ours);
            ours->setShortcut(QKeySequence());
            ours->deleteLater();
        }
    }
    const QWidget* front = getFrontmostVisibleWindow();
    if (!front) {
        return;
    }
    // Read after the removal, so it is an item that stays. Both insertions go before it, which
    // puts Close first and the separator second; in an empty menu it is null and insertAction
    // appends instead.
    QAction* const first = menu->actions().value(0);
    auto* close =
        new fileMenuItem(*this, QCoreApplication::translate("addedMenuItemStuff", "Close"), menu);
    giveKeys(*close, QKeySequence(Qt::CTRL | Qt::Key_W));
    close->setEnabled(hasCloseBox(*front));
    menu->insertAction(first, close);
    menu->insertAction(first, new fileMenuItem(*this, QStringLiteral("-"), menu));
}

QList<QWidget*> addedMenuItemStuff::windowsFrontToBack() const {
    return m_menu.windows().frontToBack();
}

QWidget* addedMenuItemStuff::getFrontmostVisibleWindow() const {
    const QList<QWidget*> windows = windowsFrontToBack();
    for (QWidget* window : windows) {
        // Qt counts a minimized window as visible, so such a window can be the one returned.
        if (window->isVisible()) {
            return window;
        }
    }
    return nullptr;
}

bool addedMenuItemStuff::hasCloseBox(const QWidget& window) {
    const Qt::WindowFlags flags = window.windowFlags();
    // A frameless window has no title bar to carry the box, so the close hint alone is not enough.
    return flags.testFlag(Qt::WindowCloseButtonHint) && !flags.testFlag(Qt::FramelessWindowHint);
}

} // namespace pax
