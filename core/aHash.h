#pragma once

#include "core/Dictionary.h"
#include "core/hash.h"

#include <memory>

namespace pax {

// A hash held in memory: keys compare without letter case and keep their first spelling. Object
// values are shared, never copied. keysAsStringList, nthValue, nthPair and clone reach the pairs
// only through len, nthKey and get, so they follow a subclass that replaces those.
class aHash : public hash {
public:
    aHash();

    void set(const QString& key, const Variant& value) override;
    Variant get(const QString& key) const override;
    qsizetype len() const override;
    // Throws OutOfBoundsException outside 0 to len() - 1, as nthValue and nthPair do.
    QString nthKey(qsizetype index) const override;
    // An absent key is ignored.
    void deleteKey(const QString& key) override;
    void clear() override;
    // Gives the table a new, empty dictionary.
    virtual void init();
    bool defined(const QString& key) const override;
    void keysAsStringList(QStringList& keys) const override;
    Variant nthValue(qsizetype index) const override;
    void nthPair(qsizetype index, QString& key, Variant& value) const override;
    // A plain in-memory aHash with every pair of this table (never tied to a file).
    virtual std::shared_ptr<hash> clone() const;

protected:
    Dictionary& theHash() { return m_theHash; }
    const Dictionary& theHash() const { return m_theHash; }

private:
    Dictionary m_theHash;
};

} // namespace pax
