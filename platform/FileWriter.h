#pragma once

#include "platform/FileTagger.h"

#include <QByteArray>
#include <QString>

#include <memory>

namespace pax {

// How the stores put a whole file on disk. Tests replace it to fail a write or to act while a
// store is in the middle of its save.
class FileWriter {
public:
    virtual ~FileWriter() = default;
    // Replaces the whole content of path with bytes, or leaves the file exactly as it was and
    // returns false. A file that did not exist is created readable by its owner only and tagged
    // with typeIfNew.
    virtual bool replaceFile(const QString& path, const QByteArray& bytes,
                             const FileType& typeIfNew) = 0;
};

// The writer stores use unless they are given another: an AtomicFileWriter.
std::shared_ptr<FileWriter> defaultFileWriter();

} // namespace pax
