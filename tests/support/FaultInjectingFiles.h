#pragma once

#include "platform/Files.h"

#include <QByteArrayList>
#include <QSet>

#include <functional>

namespace pax {

// Files that pass every call on to another file system (the real one unless given another),
// failing where a test asks and acting in the middle of a replace (while a store is saving), so
// tests reach the paths a slow, full or broken disk would open. Files it hands out must not
// outlive it.
class FaultInjectingFiles : public Files {
public:
    explicit FaultInjectingFiles(std::shared_ptr<Files> inner = nullptr);

    std::optional<QByteArray> readFile(const QString& path) override;
    bool replaceFile(const QString& path, const QByteArray& bytes,
                     const FileType& typeIfNew) override;
    bool replaceFileUnsynced(const QString& path, const QByteArray& bytes,
                             const FileType& typeIfNew) override;
    std::optional<qint64> appendToFile(const QString& path, const QByteArray& bytes,
                                       bool sync) override;
    bool sync(const QString& path) override;
    std::unique_ptr<WritableFile> createFile(const QString& path) override;
    std::unique_ptr<ReadableFile> openFile(const QString& path) override;
    bool exists(const QString& path) override { return m_inner->exists(path); }
    bool isFolder(const QString& path) override { return m_inner->isFolder(path); }
    QStringList list(const QString& folder) override { return m_inner->list(folder); }
    bool makeFolder(const QString& path) override { return m_inner->makeFolder(path); }
    bool remove(const QString& path) override { return m_inner->remove(path); }
    bool rename(const QString& from, const QString& to) override {
        return m_inner->rename(from, to);
    }
    void removeStaleTemporaries(const QString& folder) override {
        m_inner->removeStaleTemporaries(folder);
    }

    // Runs at the start of each replace or append, given its number (from 1).
    std::function<void(int write)> duringWrite;
    int failingWrite = 0;  // the number of the write that fails and leaves the file as it was
    int writes = 0;        // replaces and appends so far
    int appends = 0;       // of them appends
    int syncs = 0;         // writes that waited for the disk
    int fileSyncs = 0;     // syncs of a file asked for afterwards (sync)
    QByteArrayList handed; // the bytes of every replace and append, failed ones included

    // Files that exist but cannot be read, whole or in pieces.
    QSet<QString> unreadable;
    // Once this many bytes have been read in pieces from one file, its next read fails.
    qint64 readFailsAfter = -1;
    // The room left on the disk: appends use it up, and the one that does not fit writes what
    // fits and fails; a replace that does not fit fails. Negative: no end.
    qint64 spaceLeft = -1;
    // Writes (replaces and appends) to the paths it answers true for fail as on a full disk,
    // writing nothing; empty: none do.
    std::function<bool(const QString& path)> fullAt;
    // Syncs of the paths it answers true for fail, as after a write error of the disk.
    std::function<bool(const QString& path)> syncFailsAt;

private:
    // Counts the write; false when it is to fail.
    bool beginWrite(const QString& path, const QByteArray& bytes, bool sync);

    std::shared_ptr<Files> m_inner;
};

} // namespace pax
