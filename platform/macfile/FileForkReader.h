#pragma once

#include "platform/macfile/OpenFork.h"

#include <QFile>

namespace pax {

// A fork read from a stretch of a file: the whole file for a data fork, the resource entry of
// the sidecar for a resource fork.
class FileForkReader : public OpenFork {
public:
    // open() must succeed before the other calls.
    FileForkReader(const QString& path, qint64 offset, qint64 length);
    qint32 open();

    qint64 size() const override { return m_length; }
    qint32 read(char* into, qint64 max, qint64* delivered) override;
    qint32 write(const char* bytes, qint64 count) override;
    qint32 flush() override;
    qint32 close() override;

private:
    QFile m_file;
    qint64 m_offset;
    qint64 m_length;
    qint64 m_position = 0;
};

} // namespace pax
