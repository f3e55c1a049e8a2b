#pragma once

#include "storage/FileWriter.h"

namespace pax {

// Writes a file that the accounts of one group share, atomically: the new content goes to a
// temporary file beside the target, which is renamed over it once every byte is on disk. The
// file is readable and writable by its group when its folder lets the group write (a machine
// folder an administrator set up for the group), by its owner only otherwise; never by others.
class sharedFileWriter : public FileWriter {
public:
    bool replaceFile(const QString& path, const QByteArray& bytes,
                     const FileType& typeIfNew) override;
};

} // namespace pax
