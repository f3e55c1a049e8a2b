#pragma once

#include "platform/FileWriter.h"

#include <QFileDevice>

namespace pax {

// Writes a temporary file beside the target and renames it over the target only when every
// byte is on disk, so a crash or a full disk leaves either the old file or the new one.
// Written files get the mode 0600; with Sharing::WithFolderGroup they are also readable and
// writable by the group when their folder lets the group write (a folder an administrator set
// up for a group of accounts). Never by others. The mode is set before the first byte.
// A temporary file is named ".<target>.pxtmp-<process id>-<random>" (the target's name cut short
// when it is long): hidden, and a name no store gives a key or record. One left behind by a crash is stale once its process is gone.
class AtomicFileWriter : public FileWriter {
public:
    enum class Sharing { OwnerOnly, WithFolderGroup };
    // The points a save passes, in order; a crash between two of them leaves the old content.
    enum class Step { Created, Written, Synced, Renamed };

    explicit AtomicFileWriter(Sharing sharing = Sharing::OwnerOnly) : m_sharing(sharing) {}

    bool replaceFile(const QString& path, const QByteArray& bytes,
                     const FileType& typeIfNew) override;

    // Whether a file name is one of a save's temporary files (of any target).
    static bool isTemporaryName(const QString& fileName);
    // Removes the stale temporary files in folder. A temporary file of a process that still runs
    // (another account's program saving a shared file) is left alone; this process never has one
    // between saves.
    static void removeStaleTemporaries(const QString& folder);

protected:
    // Called as a save passes each step; tests end the process here to play a crash.
    virtual void reached(Step step) { Q_UNUSED(step); }

private:
    QFileDevice::Permissions modeFor(const QString& path) const;

    Sharing m_sharing;
};

} // namespace pax
