#pragma once

#include "core/TextCompare.h"
#include "core/Variant.h"
#include "core/foldedHashIndex.h"

#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

namespace pax {

// The dictionary of the application framework we replace: text keys compared without letter case,
// each key kept in the spelling it was first stored with, values are Variants. Enumeration follows
// insertion order and stays the same while the dictionary is unchanged.
class Dictionary {
public:
    qsizetype count() const { return qsizetype(m_entries.size()); }
    bool hasKey(const QString& key) const { return positionOf(key) >= 0; }
    // The value under key; nil when absent.
    Variant value(const QString& key) const;
    void setValue(const QString& key, const Variant& value);
    // Removes the key; an absent key is ignored. Returns whether it was present.
    bool remove(const QString& key);
    void clear();

    // Entries by 0-based index in enumeration order; the index must be below count().
    const QString& keyAt(qsizetype index) const { return m_entries.at(size_t(index)).first; }
    const Variant& valueAt(qsizetype index) const { return m_entries.at(size_t(index)).second; }
    QStringList keys() const;

private:
    // Small tables (a message, a user's data) are searched in place, which spares a folded copy
    // of every key and an index per table; larger ones get the index.
    static constexpr qsizetype kIndexedFrom = 16;

    // The entry's position, or -1; hash is foldedKeyHash(key).
    qsizetype positionOf(const QString& key) const { return positionOf(key, foldedKeyHash(key)); }
    qsizetype positionOf(const QString& key, size_t hash) const;
    void buildIndex();

    std::vector<std::pair<QString, Variant>> m_entries;
    std::vector<size_t> m_hashes; // foldedKeyHash of each entry's key, while unindexed
    // foldedKeyHash of a key -> its position. Empty below kIndexedFrom.
    foldedHashIndex<qsizetype> m_index;
};

} // namespace pax
