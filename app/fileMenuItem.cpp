#include "app/fileMenuItem.h"

#include "app/addedMenuItemStuff.h"

#include <QWidget>

namespace pax {

fileMenuItem::fileMenuItem(addedMenuItemStuff& owner, const QString& caption, QObject* parent)
    : QAction(parent), m_owner(owner) {
    // A separator keeps no caption: some styles would draw it as a heading.
    if (caption == QLatin1String("-")) {
        setSeparator(true);
    } else {
        setText(caption);
    }
    connect(this, &QAction::triggered, this, &fileMenuItem::Action);
}

void fileMenuItem::Action() {
    if (QWidget* front = m_owner.getFrontmostVisibleWindow()) {
        front->close();
    }
}

} // namespace pax
