#pragma once

#include <QtGlobal>

namespace pax {

// One open fork of a file, read-only or for writing; results are macResult codes. A fork
// opened for writing becomes the file's fork only when close() succeeds: a fork destroyed
// without close() leaves the file as it was.
class OpenFork {
public:
    virtual ~OpenFork() = default;
    // Length of the fork when it was opened, for a fork opened read-only.
    virtual qint64 size() const = 0;
    // Reads up to max bytes at the current position; eofErr when it delivers none at the end.
    virtual qint32 read(char* into, qint64 max, qint64* delivered) = 0;
    virtual qint32 write(const char* bytes, qint64 count) = 0;
    virtual qint32 flush() = 0;
    virtual qint32 close() = 0;
};

} // namespace pax
