#pragma once

#include "storage/preferencesOrdered.h"

#include <QString>

namespace pax {

class HVstatusListClient;

// The status choices: the ordered settings file "status list" in the data folder, each name
// mapped to its HVstatus. Only the names of the order ("_") are offered; other keys (the
// default "Meeting", "choicesList") are stored but never offered. Changes of the choices are
// announced to the clients of "choicesList".
class HVstatusList : public preferencesOrdered {
public:
    // Opens the file, writing the defaults it lacks. menus rebuilds the application's Status
    // menus; it is not owned and must outlive the list (null: no menus to rebuild).
    HVstatusList(const QString& dataFolder, HVstatusListClient* menus);

    static const QString listFileName; // "status list"
    static const QString choicesKey;   // "choicesList"

    // "In" green, "Out" red, "Vacation" blue, "Meeting" black (not offered), the order In, Out,
    // Vacation and "choicesList".
    void getDefaults(hash& table) override;
    // A new choice whose colour is the cell tag of the row's column 0 (black when no colour).
    Variant getValueFromListBoxRow(const ListBox& box, qsizetype row) override;
    // The table's choices first, in its order and with its colours, then the others of the old
    // order; keys outside the order are dropped. Saves, then updateMenu.
    void applyChanges(const hash& table) override;
    // Rebuilds the Status menus, then tells the clients of "choicesList" (its stored value as
    // both the new and the old value: clients read the order itself).
    virtual void updateMenu();

private:
    HVstatusListClient* m_menus;
};

} // namespace pax
