/*
 * Shows a status choice as a checkable menu action that hands its unescaped text to the
 * application when triggered.
 */
#include "app/StatusMenuItem.h"

#include "app/app.h"
#include "ui/main/menuText.h"

namespace pax {

StatusMenuItem::StatusMenuItem(app& owner, const QString& choice, QObject* parent)
    : QAction(escapedMenuText(choice), parent), m_owner(owner) {
    // Qt flips the check mark before it emits triggered.
    setCheckable(true);
    connect(this, &QAction::triggered, this, [this] { Event_Action(); });
}

QString StatusMenuItem::Text() const {
    return unescapedMenuText(text());
}

bool StatusMenuItem::Event_Action() {
    m_owner.setOwnStatus(Text());
    return false;
}

} // namespace pax
