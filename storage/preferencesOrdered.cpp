/*
 * Keeps settings in a chosen order by storing the order as one more entry of the same table.
 * Loading from list box rows and applying changes follow one path: clear the table, set the values
 * one by one, write the order entry last, then save once.
 */
#include "storage/preferencesOrdered.h"

#include "core/listUtilities.h"
#include "core/reportFailures.h"
#include "storage/PreferencesStuff.h"

namespace pax {

namespace {

const QString kOrderKey = QStringLiteral("_");
const QString kSeparator = QStringLiteral("\t");

} // namespace

preferencesOrdered::preferencesOrdered(const QString& folder, const QString& fileName) {
    open(folder, fileName);
}

void preferencesOrdered::open(const QString& folder, const QString& fileName) {
    reportFailures(QStringLiteral("orderedPrefs"), [&] {
        aHash defaults;
        getDefaults(defaults);
        initialize(folder, &defaults, fileName, QStringLiteral("prefs"), QString());
    });
}

void preferencesOrdered::getDefaults(hash& table) {
    Q_UNUSED(table);
}

Variant preferencesOrdered::get(const QString& name) const {
    if (!name.isEmpty()) {
        return aHash::get(name);
    }
    const QString order = aHash::get(kOrderKey).toText();
    // With the order "b", TAB, "a", section picks "b". The lookup goes straight to aHash::get
    // because an empty order yields an empty name, and passing that to this method would recurse
    // without end.
    return aHash::get(order.section(kSeparator, 0, 0));
}

std::shared_ptr<list> preferencesOrdered::getOrder() const {
    return PreferencesStuff::prefrencesGetOrder(*this);
}

QString preferencesOrdered::getKeyFromListboxRow(const ListBox& box, qsizetype row) {
    return box.cellText(row, 0);
}

Variant preferencesOrdered::getValueFromListBoxRow(const ListBox& box, qsizetype row) {
    return box.cellText(row, 1);
}

void preferencesOrdered::loadFromListBox(const ListBox& box) {
    list names;
    clear();
    // Without rows the order entry is not set either, so the saved table is empty and getOrder
    // answers null.
    if (box.rowCount() > 0) {
        for (qsizetype row = 0; row < box.rowCount(); ++row) {
            const QString name = getKeyFromListboxRow(box, row);
            set(name, getValueFromListBoxRow(box, row));
            names.append(name);
        }
        set(kOrderKey, listUtilities::joinList(names, kSeparator));
    }
    save();
}

void preferencesOrdered::applyChanges(const hash& changes) {
    reportFailures(QStringLiteral("preferencesOrdered.applyChanges"), [&] {
        aHash kept;
        const std::shared_ptr<list> oldOrder = getOrder();
        for (qsizetype i = 0; oldOrder && i < oldOrder->len(); ++i) {
            const QString name = oldOrder->get(i).toText();
            kept.set(name, get(name));
        }
        // The old values must be in kept by now, as the table no longer has them.
        clear();
        list order = listUtilities::splitList(changes.get(kOrderKey).toText(), kSeparator);
        for (qsizetype i = 0; i < order.len(); ++i) {
            const QString name = order.get(i).toText();
            set(name, changes.get(name));
        }
        // Old order a, b, c with incoming c, a gives c, a, b: only b is undefined here, so it
        // returns from kept. Once set it counts as defined, so a repeated old name is appended
        // once.
        for (qsizetype i = 0; oldOrder && i < oldOrder->len(); ++i) {
            const QString name = oldOrder->get(i).toText();
            if (!defined(name)) {
                set(name, kept.get(name));
                order.append(name);
            }
        }
        set(kOrderKey, listUtilities::joinList(order, kSeparator));
        save();
    });
}

} // namespace pax
