#pragma once

#include "storage/FileWriter.h"

namespace pax {

// Writes a temporary file beside the target and renames it over the target only when every
// byte is on disk, so a crash or a full disk leaves either the old file or the new one.
// Written files get the mode 0600.
class AtomicFileWriter : public FileWriter {
public:
    bool replaceFile(const QString& path, const QByteArray& bytes,
                     const FileType& typeIfNew) override;
};

} // namespace pax
