#pragma once

#include "platform/FileWriter.h"

#include <QFileDevice>

namespace pax {

// Writes a temporary file beside the target and renames it over the target only when every
// byte is on disk, so a crash or a full disk leaves either the old file or the new one.
// Written files get the mode 0600; with Sharing::WithFolderGroup they are also readable and
// writable by the group when their folder lets the group write (a folder an administrator set
// up for a group of accounts). Never by others. The mode is set before the first byte.
class AtomicFileWriter : public FileWriter {
public:
    enum class Sharing { OwnerOnly, WithFolderGroup };
    explicit AtomicFileWriter(Sharing sharing = Sharing::OwnerOnly) : m_sharing(sharing) {}

    bool replaceFile(const QString& path, const QByteArray& bytes,
                     const FileType& typeIfNew) override;

private:
    QFileDevice::Permissions modeFor(const QString& path) const;

    Sharing m_sharing;
};

} // namespace pax
