#include "core/Dictionary.h"

namespace pax {

qsizetype Dictionary::positionOf(const QString& key) const {
    if (!m_index.isEmpty()) {
        return m_index.value(foldedKey(key), -1);
    }
    const size_t hash = foldedKeyHash(key);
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
        m_index.insert(foldedKey(m_entries[i].first), qsizetype(i));
    }
    m_hashes = {};
}

Variant Dictionary::value(const QString& key) const {
    const qsizetype position = positionOf(key);
    return position < 0 ? Variant() : m_entries[size_t(position)].second;
}

void Dictionary::setValue(const QString& key, const Variant& value) {
    const qsizetype position = positionOf(key);
    if (position >= 0) {
        m_entries[size_t(position)].second = value;
        return;
    }
    m_entries.emplace_back(key, value);
    if (!m_index.isEmpty()) {
        m_index.insert(foldedKey(key), qsizetype(m_entries.size()) - 1);
    } else if (count() >= kIndexedFrom) {
        buildIndex();
    } else {
        m_hashes.push_back(foldedKeyHash(key));
    }
}

bool Dictionary::remove(const QString& key) {
    const qsizetype position = positionOf(key);
    if (position < 0) {
        return false;
    }
    if (!m_index.isEmpty()) {
        m_index.remove(foldedKey(key));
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
