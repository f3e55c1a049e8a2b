#include "core/Dictionary.h"

namespace pax {

qsizetype Dictionary::positionOf(const QString& key, size_t hash) const {
    if (!m_index.isEmpty()) {
        const auto [first, last] = m_index.equal_range(hash);
        for (auto it = first; it != last; ++it) {
            if (sameFoldedKey(m_entries[size_t(*it)].first, key)) {
                return *it;
            }
        }
        return -1;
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
        m_entries[size_t(position)].second = value;
        return;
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
        for (auto it = m_index.begin(); it != m_index.end(); ++it) {
            if (*it > position) {
                --*it;
            }
        }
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
