#pragma once

#include "platform/Files.h"

#include <QHash>
#include <QMap>
#include <QSet>

namespace pax {

// A file system held in memory: files are byte arrays under their paths, folders a set of paths
// ("/" always exists). Files it hands out must not outlive it.
class MemoryFiles : public Files {
public:
    std::optional<QByteArray> readFile(const QString& path) override;
    bool replaceFile(const QString& path, const QByteArray& bytes,
                     const FileType& typeIfNew) override;
    std::optional<qint64> appendToFile(const QString& path, const QByteArray& bytes,
                                       bool sync) override;
    // Counts the sync in syncs; false for a missing file.
    bool sync(const QString& path) override;
    std::unique_ptr<WritableFile> createFile(const QString& path) override;
    std::unique_ptr<ReadableFile> openFile(const QString& path) override;
    bool exists(const QString& path) override;
    bool isFolder(const QString& path) override;
    QStringList list(const QString& folder) override;
    bool makeFolder(const QString& path) override;
    bool remove(const QString& path) override;
    bool rename(const QString& from, const QString& to) override;
    // A replace here is never cut short, so it leaves no temporary file.
    void removeStaleTemporaries(const QString&) override {}

    QMap<QString, QByteArray> contents;  // path -> bytes of every file
    QSet<QString> folders;               // paths of every folder but "/"
    QHash<QString, FileType> typesGiven; // the type of every file created by replaceFile
    QHash<QString, int> syncs;           // path -> the syncs asked of it

private:
    bool parentExists(const QString& path);
};

} // namespace pax
