#pragma once

#include <QHash>
#include <QMultiHash>

#include <cstddef>
#include <optional>

namespace pax {

// Values (positions, cells) filed under the folded hash of their key (foldedKeyHash), for the
// case-blind look-ups of large tables: the index holds no copy of any key, folded or not, and a
// look-up folds none. Keys that share a hash share it here too: the caller tells its value from
// the others by the value's key (matches). Nearly every hash has one value, held in a plain
// table; the further ones of a hash are held apart.
template <class Value>
class foldedHashIndex {
public:
    bool isEmpty() const { return m_first.isEmpty(); }
    void reserve(qsizetype size) { m_first.reserve(size); }
    void clear() {
        m_first.clear();
        m_more.clear();
    }

    void insert(size_t hash, Value value) {
        const auto held = m_first.constFind(hash);
        if (held == m_first.constEnd()) {
            m_first.insert(hash, value);
        } else {
            m_more.insert(hash, value);
        }
    }

    // The first value under hash for which matches(value) holds; none when no value does.
    template <class Matches>
    std::optional<Value> find(size_t hash, Matches&& matches) const {
        const auto held = m_first.constFind(hash);
        if (held == m_first.constEnd()) {
            return std::nullopt;
        }
        if (matches(*held)) {
            return *held;
        }
        const auto [first, last] = m_more.equal_range(hash);
        for (auto it = first; it != last; ++it) {
            if (matches(*it)) {
                return *it;
            }
        }
        return std::nullopt;
    }

    // Removes value from under hash; anything else under it stays.
    void remove(size_t hash, Value value) {
        const auto held = m_first.find(hash);
        if (held == m_first.end()) {
            return;
        }
        if (*held != value) {
            m_more.remove(hash, value);
            return;
        }
        const auto next = m_more.find(hash);
        if (next == m_more.end()) {
            m_first.erase(held);
        } else {
            *held = *next;
            m_more.erase(next);
        }
    }

    // Calls fn(value) on every value, which it may change.
    template <class Fn>
    void forEachValue(Fn&& fn) {
        for (auto it = m_first.begin(); it != m_first.end(); ++it) {
            fn(*it);
        }
        for (auto it = m_more.begin(); it != m_more.end(); ++it) {
            fn(*it);
        }
    }

private:
    QHash<size_t, Value> m_first;
    QMultiHash<size_t, Value> m_more;
};

} // namespace pax
