/*
 * Keeps a pop-up menu whose entries, separators included, are known by position. A click runs
 * choose, which stores the position and moves the check mark through setMenuValue, then calls
 * Action. Setting the value from code skips that callback.
 */
#include "ui/main/statusButton.h"

#include "ui/main/menuText.h"

#include <QAction>
#include <QMenu>

namespace pax {

statusButton::statusButton(QWidget* parent) : QToolButton(parent), m_rows(new QMenu(this)) {
    setObjectName(QStringLiteral("status_bvl"));
    setMenu(m_rows);
    setPopupMode(QToolButton::InstantPopup);
    setToolButtonStyle(Qt::ToolButtonTextOnly);
}

void statusButton::DeleteAllRows() {
    m_rows->clear(); // the rows are the menu's: clear deletes them
    m_menuValue = -1;
}

void statusButton::AddRow(const QString& text) {
    QAction* row = m_rows->addAction(escapedMenuText(text));
    // List reads this raw text back, as the action's own text is escaped.
    row->setData(text);
    row->setCheckable(true);
    // Separators count: after two rows and a separator the next row is 3.
    const qint32 position = qint32(m_rows->actions().size()) - 1;
    connect(row, &QAction::triggered, this, [this, position] { choose(position); });
}

void statusButton::AddSeparator() {
    m_rows->addSeparator();
}

QString statusButton::List(qsizetype row) const {
    const QList<QAction*> all = m_rows->actions();
    return row >= 0 && row < all.size() ? all[row]->data().toString() : QString();
}

qsizetype statusButton::rowCount() const {
    return m_rows->actions().size();
}

void statusButton::setCaption(const QString& caption) {
    m_caption = caption;
    setText(escapedMenuText(caption));
}

void statusButton::setMenuValue(qint32 row) {
    m_menuValue = row;
    const QList<QAction*> all = m_rows->actions();
    for (qsizetype i = 0; i < all.size(); ++i) {
        if (all[i]->isCheckable()) {
            // Qt has already toggled a clicked row, so choosing the checked one again needs this
            // to restore its mark.
            all[i]->setChecked(i == row);
        }
    }
}

void statusButton::choose(qint32 row) {
    setMenuValue(row);
    if (Action) {
        Action();
    }
}

} // namespace pax
