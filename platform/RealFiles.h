#pragma once

#include "platform/Files.h"

#include <QFileDevice>

namespace pax {

// The file system itself. A replaced file is written to a temporary file beside the target,
// renamed over it only when every byte is on disk, so a crash or a full disk leaves either the
// old file or the new one. Written files get the mode 0600; with Sharing::WithFolderGroup they
// are also readable and writable by the group when their folder lets the group write (a folder
// an administrator set up for a group of accounts). Never by others. The mode is set before the
// first byte. Temporary files are named as SaveTemporaries says.
class RealFiles : public Files {
public:
    enum class Sharing { OwnerOnly, WithFolderGroup };
    // The points a replace passes, in order; a crash between two of them leaves the old content.
    // An append passes Written only, once its bytes are written and before they are synced.
    enum class Step { Created, Written, Synced, Renamed };

    explicit RealFiles(Sharing sharing = Sharing::OwnerOnly) : m_sharing(sharing) {}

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
    bool exists(const QString& path) override;
    bool isFolder(const QString& path) override;
    QStringList list(const QString& folder) override;
    bool makeFolder(const QString& path) override;
    bool remove(const QString& path) override;
    bool rename(const QString& from, const QString& to) override;
    void removeStaleTemporaries(const QString& folder) override;

protected:
    // Called as a replace passes each step; tests end the process here to play a crash.
    virtual void reached(Step step) { Q_UNUSED(step); }

private:
    QFileDevice::Permissions modeFor(const QString& path) const;
    bool replace(const QString& path, const QByteArray& bytes, const FileType& typeIfNew,
                 bool sync);

    Sharing m_sharing;
};

} // namespace pax
