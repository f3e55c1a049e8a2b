#pragma once

#include "core/Dictionary.h"
#include "core/aHash.h"
#include "storage/fHash.h"

#include <QSet>

#include <memory>
#include <vector>

namespace pax {

// An in-memory cache in front of an fHash: a key is read from disk once and then answered from
// the cache (a key without a file is cached as nil); writes and deletions go to the cache first,
// then to the store. The cache never sees files that others write into or delete from the
// folder, and never drops entries on its own. The store is shared with whoever made it.
//
// putSoon holds a write back: the cache has the value at once, the file gets it at the next
// writeUnwritten, so several changes to a key cost one write. Until then the file keeps its last
// written value, whole and readable. A put or deletion of the key in between supersedes it.
// Unexpected failures are reported to betaStuff under "storedHash.<operation>".
class storedHash : public aHash {
public:
    explicit storedHash(std::shared_ptr<fHash> store);

    void set(const QString& key, const Variant& value) override;
    // set, answering whether the store wrote the key's file (fHash::put); after a failure the
    // cache no longer holds the key, so the next read finds what the disk holds.
    bool put(const QString& key, const Variant& value);
    // The cache holds value now; the store is written at the next writeUnwritten.
    void putSoon(const QString& key, const Variant& value);
    // Writes every key put soon since the last call, each once with its cached value, in the
    // order they were first put soon. False when a write failed: that key stays unwritten (the
    // store has reported the failure) and goes with the next call; its file is as it was.
    bool writeUnwritten();
    bool hasUnwritten() const { return !m_unwrittenOrder.empty(); }
    Variant get(const QString& key) const override;
    // The store's count of items.
    qsizetype len() const override;
    // The cache's order once it holds as many keys as the store has items, else the folder's.
    QString nthKey(qsizetype index) const override;
    void deleteKey(const QString& key) override;
    void clear() override;
    void init() override;
    bool defined(const QString& key) const override;
    void nthPair(qsizetype index, QString& key, Variant& value) const override;

    // Puts another store behind the cache and empties the cache; what was put soon is written
    // to the old store first.
    void setStore(std::shared_ptr<fHash> store);
    const std::shared_ptr<fHash>& store() const { return m_store; }
    // Empties the cache only; the files stay (a key put soon is written first).
    void clearCache();
    // Drops one key from the cache only; its file stays (written first when it was put soon).
    void deleteCache(const QString& key);

private:
    const fHash& requireStore() const;
    // The key no longer waits for writeUnwritten.
    void settled(const QString& key);

    // Keys put soon and not yet written, by folded key; the order keeps their first spelling.
    QSet<QString> m_unwritten;
    std::vector<QString> m_unwrittenOrder;

    std::shared_ptr<fHash> m_store;
    // Filled by reads, which are const to callers.
    mutable Dictionary m_cache;
};

} // namespace pax
