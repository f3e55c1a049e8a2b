#pragma once

#include "core/list.h"
#include "storage/ListBox.h"
#include "storage/preferences.h"

#include <memory>

namespace pax {

// A settings file whose entries form an ordered list: one pair per entry (name -> value) and
// "_" holding the names in order, joined by TAB. Names hold no TAB, CR or LF and are not "_".
// A subclass with defaults constructs its base with the protected constructor and calls
// open(folder, fileName) at the end of its own constructor, so its getDefaults is used.
class preferencesOrdered : public preferences {
public:
    // The list in folder itself (no subfolder), file type "prefs", defaults from getDefaults.
    preferencesOrdered(const QString& folder, const QString& fileName);

    // The entry's value; the empty name stands for the first entry of the order.
    Variant get(const QString& name) const override;
    // The names in order; null when "_" is not set.
    virtual std::shared_ptr<list> getOrder() const;
    // Puts the default entries and their "_" into table; nothing here.
    virtual void getDefaults(hash& table);
    virtual QString getKeyFromListboxRow(const ListBox& box, qsizetype row);
    // The second column's text; a subclass takes another value from the row.
    virtual Variant getValueFromListBoxRow(const ListBox& box, qsizetype row);
    // Replaces the whole list by the rows (each set notifies) and saves.
    virtual void loadFromListBox(const ListBox& box);
    // The incoming entries first, in their order and with their values, then the old entries
    // the incoming list lacks, in their old order; then saves. Entries the changes' "_" does
    // not name are ignored.
    void applyChanges(const hash& changes) override;

protected:
    preferencesOrdered() = default;
    void open(const QString& folder, const QString& fileName);
};

} // namespace pax
