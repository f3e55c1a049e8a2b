/*
 * Keeps key/value pairs in one Dictionary member and forwards the basic operations straight to it.
 * Access by position goes in two steps: nthKey turns the index into a key after a range check,
 * then get looks up the value under that key. clone fills a new table through hashStuff::copyHash.
 */
#include "core/aHash.h"

#include "core/Exceptions.h"
#include "core/hashStuff.h"

namespace pax {

aHash::aHash() {
    // A constructor reaches only this class's init; subclasses that extend init call it themselves.
    aHash::init();
}

void aHash::set(const QString& key, const Variant& value) {
    m_theHash.setValue(key, value);
}

Variant aHash::get(const QString& key) const {
    return m_theHash.value(key);
}

qsizetype aHash::len() const {
    return m_theHash.count();
}

QString aHash::nthKey(qsizetype index) const {
    // With 3 pairs, index 2 passes and 3 throws; an empty table refuses every index.
    if (index < 0 || index >= m_theHash.count()) {
        throw OutOfBoundsException("aHash.nthKey: index " + std::to_string(index));
    }
    return m_theHash.keyAt(index);
}

void aHash::deleteKey(const QString& key) {
    m_theHash.remove(key);
}

void aHash::clear() {
    m_theHash.clear();
}

void aHash::init() {
    m_theHash = Dictionary();
}

bool aHash::defined(const QString& key) const {
    return m_theHash.hasKey(key);
}

void aHash::keysAsStringList(QStringList& keys) const {
    const qsizetype count = len();
    keys.reserve(keys.size() + count);
    for (qsizetype i = 0; i < count; ++i) {
        keys.append(nthKey(i));
    }
}

Variant aHash::nthValue(qsizetype index) const {
    return get(nthKey(index));
}

void aHash::nthPair(qsizetype index, QString& key, Variant& value) const {
    // A bad index throws here, before either output is changed.
    key = nthKey(index);
    value = get(key);
}

std::shared_ptr<hash> aHash::clone() const {
    auto copy = std::make_shared<aHash>();
    hashStuff::copyHash(*this, *copy);
    return copy;
}

} // namespace pax
