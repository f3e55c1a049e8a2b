/*
 * Keeps key-value pairs in the order they were added and finds them by the hash of the folded key.
 * A small table scans m_hashes, which runs parallel to m_entries; at kIndexedFrom entries
 * buildIndex() moves the hashes into m_index, which leads from a hash to a position. Changes must
 * keep whichever of the two is in use in step with m_entries.
 */
#include "core/Dictionary.h"

namespace pax {

qsizetype Dictionary::positionOf(const QString& key, size_t hash) const {
    if (!m_index.isEmpty()) {
        return m_index
            .find(hash,
                  [&](qsizetype at) { return sameFoldedKey(m_entries[size_t(at)].first, key); })
            .value_or(-1);
    }
    for (size_t i = 0; i < m_hashes.size(); ++i) {
        if (m_hashes[i] == hash && sameFoldedKey(m_entries[i].first, key)) {
            return qsizetype(i);
        }
    }
    return -1;
}

void Dictionary::buildIndex() {
    m_index.reserve(qsizetype(m_entries.size()) * 2);
    for (size_t i = 0; i < m_entries.size(); ++i) {
        m_index.insert(m_hashes[i], qsizetype(i));
    }
    m_hashes = {};
}

Variant Dictionary::value(const QString& key) const {
    const qsizetype position = positionOf(key);
    return position < 0 ? Variant() : m_entries[size_t(position)].second;
}

void Dictionary::setValue(const QString& key, const Variant& value) {
    const size_t hash = foldedKeyHash(key);
    const qsizetype position = positionOf(key, hash);
    if (position >= 0) {
        // The entry keeps its place and the spelling of its key.
        m_entries[size_t(position)].second = value;
        return;
    }
    // A large table (a directory of thousands) grows by a quarter of what it holds rather than
    // doubling: less room left unused, for a few more moves of its entries.
    if (m_entries.size() == m_entries.capacity() && count() >= kIndexedFrom) {
        // A full indexed table of 1000 entries gets room for 1250.
        m_entries.reserve(m_entries.size() + m_entries.size() / 4);
    }
    m_entries.emplace_back(key, value);
    if (!m_index.isEmpty()) {
        m_index.insert(hash, qsizetype(m_entries.size()) - 1);
        return;
    }
    m_hashes.push_back(hash);
    if (count() >= kIndexedFrom) {
        buildIndex();
    }
}

bool Dictionary::remove(const QString& key) {
    const size_t hash = foldedKeyHash(key);
    const qsizetype position = positionOf(key, hash);
    if (position < 0) {
        return false;
    }
    if (!m_index.isEmpty()) {
        m_index.remove(hash, position);
        // Later entries move down by one, so their positions follow: removing position 2 turns 5
        // into 4 and leaves 1.
        m_index.forEachValue([position](qsizetype& at) { at -= at > position ? 1 : 0; });
    } else {
        m_hashes.erase(m_hashes.begin() + position);
    }
    m_entries.erase(m_entries.begin() + position);
    return true;
}

void Dictionary::clear() {
    m_entries.clear();
    m_hashes.clear();
    m_index.clear();
}

QStringList Dictionary::keys() const {
    QStringList result;
    result.reserve(count());
    for (const auto& entry : m_entries) {
        result.append(entry.first);
    }
    return result;
}

} // namespace pax
