#pragma once

#include "core/Dictionary.h"
#include "core/aHash.h"
#include "storage/fHash.h"

#include <memory>

namespace pax {

// An in-memory cache in front of an fHash: a key is read from disk once and then answered from
// the cache (a key without a file is cached as nil); writes and deletions go to the cache first,
// then to the store. The cache never sees files that others write into or delete from the
// folder, and never drops entries on its own. The store is shared with whoever made it.
// Unexpected failures are reported to betaStuff under "storedHash.<operation>".
class storedHash : public aHash {
public:
    explicit storedHash(std::shared_ptr<fHash> store);

    void set(const QString& key, const Variant& value) override;
    // set, answering whether the store wrote the key's file (fHash::put); after a failure the
    // cache no longer holds the key, so the next read finds what the disk holds.
    bool put(const QString& key, const Variant& value);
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

    // Puts another store behind the cache and empties the cache.
    void setStore(std::shared_ptr<fHash> store);
    const std::shared_ptr<fHash>& store() const { return m_store; }
    // Empties the cache only; the files stay.
    void clearCache();
    // Drops one key from the cache only; its file stays.
    void deleteCache(const QString& key);

private:
    const fHash& requireStore() const;

    std::shared_ptr<fHash> m_store;
    // Filled by reads, which are const to callers.
    mutable Dictionary m_cache;
};

} // namespace pax
