/*
 * Supplies the default status choices and announces changes to them, while the base class does the
 * storing. A change is applied and saved first and announced afterwards, so menus and clients that
 * read the list find the new order.
 */
#include "roster/HVstatusList.h"

#include "core/reportFailures.h"
#include "roster/HVstatus.h"
#include "roster/HVstatusListClient.h"

namespace pax {

const QString HVstatusList::listFileName = QStringLiteral("status list");
const QString HVstatusList::choicesKey = QStringLiteral("choicesList");

HVstatusList::HVstatusList(const QString& dataFolder, HVstatusListClient* menus) : m_menus(menus) {
    // Opened here because a virtual call made during the base constructor would not yet reach this
    // class's getDefaults.
    reportFailures(QStringLiteral("HVstatus"), [&] { open(dataFolder, listFileName); });
}

void HVstatusList::getDefaults(hash& table) {
    table.set(QStringLiteral("In"), std::make_shared<HVstatus>(Color{0, 255, 0}));
    table.set(QStringLiteral("Out"), std::make_shared<HVstatus>(Color{255, 0, 0}));
    table.set(QStringLiteral("Vacation"), std::make_shared<HVstatus>(Color{0, 0, 255}));
    table.set(QStringLiteral("Meeting"), std::make_shared<HVstatus>(Color{0, 0, 0}));
    // The order separates names with tabs, while the entry below joins the same names with
    // semicolons.
    table.set(QStringLiteral("_"), QStringLiteral("In\tOut\tVacation"));
    table.set(choicesKey, QStringLiteral("In;Out;Vacation"));
}

Variant HVstatusList::getValueFromListBoxRow(const ListBox& box, qsizetype row) {
    return std::make_shared<HVstatus>(box.cellTag(row, 0).toColor());
}

void HVstatusList::applyChanges(const hash& table) {
    reportFailures(QStringLiteral("HVstatusList.applyChanges"), [&] {
        preferencesOrdered::applyChanges(table);
        updateMenu();
    });
}

void HVstatusList::updateMenu() {
    if (m_menus) {
        m_menus->statusMenusSetup();
    }
    // Clients are told even when there are no menus to rebuild.
    notifyClients(choicesKey);
}

} // namespace pax
