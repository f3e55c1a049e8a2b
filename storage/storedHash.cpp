/*
 * Answers reads from a cache, asks the store for what the cache lacks, and sends writes to both. A
 * set and a list beside the cache record the keys whose write is held back: putSoon fills them,
 * writeUnwritten carries them to the store, and put, deleteKey and deleteCache take single keys
 * out. requireStore throws when no store is set, and the handler around the call reports that and
 * returns a fallback.
 */
#include "storage/storedHash.h"

#include "core/Exceptions.h"
#include "core/TextCompare.h"
#include "core/reportFailures.h"

namespace pax {

storedHash::storedHash(std::shared_ptr<fHash> store) : m_store(std::move(store)) {}

const fHash& storedHash::requireStore() const {
    if (!m_store) {
        throw NilObjectException("storedHash: no store is set");
    }
    return *m_store;
}

void storedHash::setStore(std::shared_ptr<fHash> store) {
    reportFailures(QStringLiteral("storedHash.setStore"), [&] {
        if (m_store) {
            writeUnwritten(); // what the old store was promised
        }
        m_unwritten.clear();
        m_unwrittenOrder.clear();
        m_store = std::move(store);
        m_cache.clear();
    });
}

void storedHash::init() {
    aHash::init();
    m_cache.clear();
}

void storedHash::set(const QString& key, const Variant& value) {
    put(key, value);
}

bool storedHash::put(const QString& key, const Variant& value) {
    try {
        // A direct write replaces a held-back one, so the key stops waiting and writeUnwritten
        // does not write it a second time.
        settled(key);
        m_cache.setValue(key, value);
        // Called for its check alone: it hands out a const store, so the write itself goes through
        // m_store.
        requireStore();
        if (m_store->put(key, value)) {
            return true;
        }
        m_cache.remove(key);
        return false;
    } catch (const std::exception& failure) {
        // The suffixes tell the cases apart in the report: key "k" with a nil value and no store
        // gives "storedHash.set:k:v::s:", an ordinary value with a store just "storedHash.set:k".
        const QString location = QStringLiteral("storedHash.set:") + key +
                                 (value.isNil() ? QStringLiteral(":v:") : QString()) +
                                 (m_store ? QString() : QStringLiteral(":s:"));
        betaStuff::betaException(failure, location);
        return false;
    }
}

Variant storedHash::get(const QString& key) const {
    return reportFailures(QStringLiteral("storedHash.get"), Variant(), [&] {
        // A cached key is answered before the store is asked for, so this works even with no store
        // set.
        if (m_cache.hasKey(key)) {
            return m_cache.value(key);
        }
        const Variant value = requireStore().get(key);
        m_cache.setValue(key, value);
        return value;
    });
}

qsizetype storedHash::len() const {
    return reportFailures(QStringLiteral("storedHash.len"), qsizetype(0),
                          [&] { return requireStore().len(); });
}

QString storedHash::nthKey(qsizetype index) const {
    return reportFailures(QStringLiteral("storedHash.nthKey"), QString(), [&] {
        const fHash& store = requireStore();
        if (store.len() != m_cache.count()) {
            return store.nthKey(index);
        }
        // An index below zero or past the last cached key gives an empty name.
        return index >= 0 && index < m_cache.count() ? m_cache.keyAt(index) : QString();
    });
}

void storedHash::nthPair(qsizetype index, QString& key, Variant& value) const {
    reportFailures(QStringLiteral("storedHash.nthPair"), [&] {
        key = nthKey(index);
        // Reading through get also caches the value, so walking all 3 pairs of a store from an
        // empty cache leaves 3 cached keys, and nthKey then answers from the cache.
        value = get(key);
    });
}

void storedHash::putSoon(const QString& key, const Variant& value) {
    reportFailures(QStringLiteral("storedHash.putSoon"), [&] {
        m_cache.setValue(key, value);
        // Putting 1 and then 2 under the same key leaves one waiting entry and 2 in the cache, so
        // the later write carries 2. Spellings with the same folded key share that entry.
        if (!m_unwritten.contains(foldedKey(key))) {
            m_unwritten.insert(foldedKey(key));
            m_unwrittenOrder.push_back(key);
        }
    });
}

bool storedHash::writeUnwritten() {
    return reportFailures(QStringLiteral("storedHash.writeUnwritten"), false, [&] {
        requireStore();
        std::vector<QString> keys;
        // The waiting list is moved aside because failed keys are appended to it inside the loop.
        // If b fails among a, b, c, only b waits afterwards.
        keys.swap(m_unwrittenOrder);
        m_unwritten.clear();
        bool allWritten = true;
        for (const QString& key : keys) {
            if (!m_cache.hasKey(key) || m_store->put(key, m_cache.value(key))) {
                continue;
            }
            allWritten = false;
            if (!m_unwritten.contains(foldedKey(key))) {
                m_unwritten.insert(foldedKey(key));
                m_unwrittenOrder.push_back(key);
            }
        }
        return allWritten;
    });
}

void storedHash::settled(const QString& key) {
    // Set and list must change together. remove answers false for a key that is not waiting, so
    // the list is searched only when there is something to take out.
    if (m_unwritten.remove(foldedKey(key))) {
        std::erase_if(m_unwrittenOrder,
                      [&](const QString& waiting) { return textEquals(waiting, key); });
    }
}

void storedHash::deleteKey(const QString& key) {
    reportFailures(QStringLiteral("storedHash.delete"), [&] {
        // If the key went on waiting, a later get could cache it again and writeUnwritten would
        // then put it back into the store.
        settled(key);
        m_cache.remove(key);
        requireStore();
        m_store->deleteKey(key);
    });
}

bool storedHash::defined(const QString& key) const {
    return reportFailures(QStringLiteral("storedHash.defined"), false,
                          [&] { return m_cache.hasKey(key) || requireStore().defined(key); });
}

void storedHash::clear() {
    reportFailures(QStringLiteral("storedHash.clear"), [&] {
        m_unwritten.clear();
        m_unwrittenOrder.clear();
        m_cache.clear();
        if (m_store) {
            m_store->clear();
        }
    });
}

void storedHash::clearCache() {
    reportFailures(QStringLiteral("storedHash.clearClearCache"), [&] {
        // Held-back values exist only in the cache, and writeUnwritten passes over keys it does
        // not find there, so it has to run before the cache is emptied.
        writeUnwritten();
        m_cache.clear();
    });
}

void storedHash::deleteCache(const QString& key) {
    reportFailures(QStringLiteral("storedHash.deleteCashe"), [&] {
        // Writes this key alone; the others put soon keep waiting.
        if (m_unwritten.contains(foldedKey(key))) {
            const Variant value = m_cache.value(key);
            settled(key);
            requireStore();
            m_store->put(key, value);
        }
        m_cache.remove(key);
    });
}

} // namespace pax
