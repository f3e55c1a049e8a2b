#pragma once

#include "platform/macfile/OpenFork.h"

#include <QByteArray>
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
    static constexpr qint64 bufferSize = 256 * 1024;
    // Reads the next stretch into the buffer; false at the end or on a failure.
    bool refill();

    QFile m_file;
    QByteArray m_buffer; // read from the file, not yet delivered from m_bufferAt on
    qint64 m_bufferAt = 0;
    qint64 m_taken = 0; // bytes of the fork read from the file so far
    bool m_readFailed = false;
    qint64 m_offset;
    qint64 m_length;
    qint64 m_position = 0;
};

} // namespace pax
