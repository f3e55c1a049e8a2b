#pragma once

#include "platform/FileTagger.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace pax {

// A file being written in pieces, as bytes arrive. It is not done until finish returns true:
// dropped before that (after a failure, or when the writer gives up), the file is removed.
class WritableFile {
public:
    virtual ~WritableFile() = default;
    // Writes bytes after those written so far; false when not all of them reached the file.
    virtual bool append(const QByteArray& bytes) = 0;
    // Puts every appended byte on disk and closes the file; false when some did not get there.
    virtual bool finish() = 0;
};

// A file read in pieces, from its first byte on.
class ReadableFile {
public:
    virtual ~ReadableFile() = default;
    // The file's length when it was opened.
    virtual qint64 size() const = 0;
    // The next bytes, at most maxBytes; empty at the end; nullopt when the read failed.
    virtual std::optional<QByteArray> read(qint64 maxBytes) = 0;
};

// Every use of the file system by the stores, the log and the settings files goes through here,
// so tests can run them in memory or make the disk fail at a chosen moment. Paths are absolute.
class Files {
public:
    virtual ~Files() = default;

    // The whole content of a file; nullopt when it is missing or cannot be read to its end.
    virtual std::optional<QByteArray> readFile(const QString& path) = 0;
    // Replaces the whole content of path with bytes, or leaves the file exactly as it was and
    // returns false. A file that did not exist is created readable by its owner only and tagged
    // with typeIfNew.
    virtual bool replaceFile(const QString& path, const QByteArray& bytes,
                             const FileType& typeIfNew) = 0;
    // As replaceFile, without waiting for the bytes to reach the disk: a crashed program still
    // leaves the old file or the new one, a crashed machine may lose the change. For files
    // whose last change does not matter (the log); the default waits.
    virtual bool replaceFileUnsynced(const QString& path, const QByteArray& bytes,
                                     const FileType& typeIfNew) {
        return replaceFile(path, bytes, typeIfNew);
    }
    // Adds bytes at the end of an existing file, on disk before it returns when sync is true.
    // The file's length before the bytes; nullopt, with the file as it was, when it is missing,
    // cannot be written or not every byte got there. A crash during the append may leave part
    // of the bytes at the end.
    virtual std::optional<qint64> appendToFile(const QString& path, const QByteArray& bytes,
                                               bool sync) = 0;
    // Puts every byte written to the file so far on disk (an unsynced append's among them);
    // false when the file is missing or not every byte got there.
    virtual bool sync(const QString& path) = 0;
    // A new file at path, readable by its owner only, to be written in pieces; null when path
    // exists already or cannot be created.
    virtual std::unique_ptr<WritableFile> createFile(const QString& path) = 0;
    // The file at path opened for reading in pieces; null when it is missing or cannot be opened.
    virtual std::unique_ptr<ReadableFile> openFile(const QString& path) = 0;

    // True when something (file, folder or link) is at path.
    virtual bool exists(const QString& path) = 0;
    // True when a folder is at path; a link to a folder is not one.
    virtual bool isFolder(const QString& path) = 0;
    // The names of every item of a folder, hidden ones included, in name order, but the
    // temporary files of replaces under way; empty when the folder is missing.
    virtual QStringList list(const QString& folder) = 0;
    // Makes the folder (and any missing parent) readable by its owner only; an existing folder
    // is left as it is. False when no folder is at path afterwards.
    virtual bool makeFolder(const QString& path) = 0;
    // Removes a file or link, or a folder with all it holds (links inside are not followed).
    virtual bool remove(const QString& path) = 0;
    // Gives a file another name in the same file system; false when to exists already.
    virtual bool rename(const QString& from, const QString& to) = 0;
    // Removes the temporary files that replaces cut short by a crash left in folder; those of a
    // process that still runs (another program saving a shared file) are left alone.
    virtual void removeStaleTemporaries(const QString& folder) = 0;
};

// The real file system, with files readable by their owner only: what users get unless they
// are given another.
std::shared_ptr<Files> defaultFiles();

} // namespace pax
