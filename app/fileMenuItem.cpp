#include "app/fileMenuItem.h"

#include "app/addedMenuItemStuff.h"

#include <QWidget>

namespace pax {

fileMenuItem::fileMenuItem(addedMenuItemStuff& owner, const QString& caption, QObject* parent)
    : QAction(caption, parent), m_owner(owner) {
    if (caption == QLatin1String("-")) {
        setSeparator(true);
    }
    connect(this, &QAction::triggered, this, &fileMenuItem::Action);
}

void fileMenuItem::Action() {
    if (QWidget* front = m_owner.getFrontmostVisibleWindow()) {
        front->close();
    }
}

} // namespace pax
