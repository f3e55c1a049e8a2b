/*
 * Connects the ordered-list editor to the status choices. A row's colour travels as the tag of
 * column 0: setCell fills it from the stored choice, newItem and edit replace it from the dialog,
 * and cellTextPaint turns it into the pen colour. newItem and edit change just the table's rows,
 * while finished notifies the list's clients and then has the menus rebuilt.
 */
#include "ui/prefs/statusListHandler.h"

#include "core/hash.h"
#include "roster/HVstatus.h"
#include "roster/HVstatusList.h"
#include "ui/prefs/WindowPreferencesOrdered.h"
#include "ui/prefs/orderedListTable.h"
#include "ui/prefs/statusEditorContext.h"
#include "ui/prefs/windowEditPreferencesStatus.h"

#include <QPainter>

namespace pax {

void statusListHandler::finished() {
    HVstatusList& choices = m_context.statusList();
    choices.notifyClients(HVstatusList::choicesKey);
    m_context.statusMenusSetup();
}

preferencesOrdered& statusListHandler::thePrefs() {
    return m_context.statusList();
}

bool statusListHandler::cellTextPaint(QPainter& painter, orderedListTable& list, qsizetype row,
                                      int) {
    const Color color = list.cellTag(row, 0).toColor();
    painter.setPen(QColor(color.red, color.green, color.blue));
    return false;
}

void statusListHandler::newItem(orderedListTable& list, WindowPreferencesOrdered& window) {
    QString name;
    Color color;
    windowEditPreferencesStatus dialog(m_context, &window);
    // The dialog starts with an empty name and fills both variables on OK alone, so a cancelled
    // one adds no row.
    if (dialog.init(name, color)) {
        const qsizetype row = list.addRow(name);
        list.setCellTag(row, 0, color);
    }
}

void statusListHandler::setCell(const hash& table, orderedListTable& list, qsizetype row,
                                const QString& key) {
    const auto choice = table.get(key).objectAs<HVstatus>();
    // A null choice still gets a tag, the default Color, so the painter has a colour to read.
    list.setCellTag(row, 0, choice ? choice->theColor : Color{});
}

void statusListHandler::edit(orderedListTable& list, WindowPreferencesOrdered& window) {
    const qsizetype row = list.selectedRow();
    QString name = list.cellText(row, 0);
    Color color = list.cellTag(row, 0).toColor();
    windowEditPreferencesStatus dialog(m_context, &window);
    // The dialog works on copies, so the row stays as it was unless OK is confirmed.
    if (dialog.init(name, color)) {
        list.setCellText(row, 0, name);
        list.setCellTag(row, 0, color);
    }
}

QString statusListHandler::duplicateNameText() {
    return QStringLiteral("There is already a status option with that name!");
}

} // namespace pax
