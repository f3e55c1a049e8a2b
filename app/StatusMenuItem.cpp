#include "app/StatusMenuItem.h"

#include "app/app.h"
#include "node/TQnode.h"
#include "ui/main/menuText.h"
#include "ui/main/windowMain.h"

namespace pax {

StatusMenuItem::StatusMenuItem(app& owner, const QString& choice, QObject* parent)
    : QAction(escapedMenuText(choice), parent), m_owner(owner) {
    setCheckable(true);
    connect(this, &QAction::triggered, this, [this] { Event_Action(); });
}

QString StatusMenuItem::Text() const {
    return unescapedMenuText(text());
}

bool StatusMenuItem::Event_Action() {
    if (windowMain* window = m_owner.theMainWin(); window && m_owner.node()) {
        window->sendStatus(m_owner.node()->myname(), Text(), QString(), false);
    }
    return false;
}

} // namespace pax
