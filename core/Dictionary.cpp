#include "core/Dictionary.h"

namespace pax {

Variant Dictionary::value(const QString& key) const {
    const auto found = m_index.constFind(foldedKey(key));
    return found == m_index.cend() ? Variant() : m_entries[size_t(*found)].second;
}

void Dictionary::setValue(const QString& key, const Variant& value) {
    const QString folded = foldedKey(key);
    const auto found = m_index.constFind(folded);
    if (found != m_index.cend()) {
        m_entries[size_t(*found)].second = value;
        return;
    }
    m_index.insert(folded, qsizetype(m_entries.size()));
    m_entries.emplace_back(key, value);
}

bool Dictionary::remove(const QString& key) {
    const auto found = m_index.find(foldedKey(key));
    if (found == m_index.end()) {
        return false;
    }
    const qsizetype position = *found;
    m_index.erase(found);
    m_entries.erase(m_entries.begin() + position);
    for (auto it = m_index.begin(); it != m_index.end(); ++it) {
        if (*it > position) {
            --*it;
        }
    }
    return true;
}

void Dictionary::clear() {
    m_entries.clear();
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
