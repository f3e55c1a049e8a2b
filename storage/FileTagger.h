#pragma once

#include "storage/FileTypes.h"

#include <QString>

namespace pax {

// Gives a file its Mac type and creator (kept by the file-metadata layer beside the file).
class FileTagger {
public:
    virtual ~FileTagger() = default;
    virtual void tagNewFile(const QString& path, const FileType& type) = 0;
};

} // namespace pax
