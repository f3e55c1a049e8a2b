#pragma once

#include <QByteArray>
#include <QFile>

#include <zlib.h>

namespace pax {

// Reads back the bytes of a file that zlibFileWriter wrote. Positions count those bytes; a seek
// backwards starts again from the file's start. A file that ends early or is damaged gives the
// bytes before the fault and then nothing: every read returns.
class zlibFileReader {
public:
    explicit zlibFileReader(const QString& path);
    ~zlibFileReader();
    zlibFileReader(const zlibFileReader&) = delete;
    zlibFileReader& operator=(const zlibFileReader&) = delete;

    bool isOpen() const { return m_open; }
    // Up to count bytes; fewer or none at the end.
    QByteArray read(qint64 count);
    // Goes to position (clamped at the end of what the file holds).
    void seek(qint64 position);
    qint64 position() const { return m_position; }
    void close();

private:
    qint64 inflateInto(char* room, qint64 count);
    bool restart();

    QFile m_file;
    z_stream m_zip{};
    QByteArray m_input;
    bool m_open = false;
    bool m_ended = false;
    qint64 m_position = 0;
};

} // namespace pax
