#pragma once

#include "core/Variant.h"

#include <QString>
#include <QStringList>

namespace pax {

// The key/value table of the whole system: text keys, Variant values. Pairs are addressed by a
// 0-based index below len(), in an order that holds while the table is unchanged. Callers keep
// indexes within that range.
class hash : public virtual PObject {
public:
    // The value under key; nil when the key is absent.
    virtual Variant get(const QString& key) const = 0;
    // Stores any value, nil included, replacing what was under the key.
    virtual void set(const QString& key, const Variant& value) = 0;
    virtual qsizetype len() const = 0;
    virtual QString nthKey(qsizetype index) const = 0;
    virtual void deleteKey(const QString& key) = 0;
    virtual void clear() = 0;
    virtual bool defined(const QString& key) const = 0;
    // Appends every key in index order; keys already in the list stay in front of them.
    virtual void keysAsStringList(QStringList& keys) const = 0;
    virtual Variant nthValue(qsizetype index) const = 0;
    virtual void nthPair(qsizetype index, QString& key, Variant& value) const = 0;
};

} // namespace pax
