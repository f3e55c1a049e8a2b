#pragma once

#include <QByteArray>
#include <QFile>

#include <zlib.h>

namespace pax {

// A file that takes bytes and holds them as one zlib stream; position() counts the bytes taken.
// Memory stays at one output buffer however much is written.
class zlibFileWriter {
public:
    // Creates (or empties) the file, owner read/write only; isOpen() tells whether it could.
    explicit zlibFileWriter(const QString& path);
    ~zlibFileWriter();
    zlibFileWriter(const zlibFileWriter&) = delete;
    zlibFileWriter& operator=(const zlibFileWriter&) = delete;

    bool isOpen() const { return m_open; }
    // False when the file refused the compressed bytes.
    bool write(const QByteArray& data);
    qint64 position() const { return m_position; }
    // Ends the stream and closes the file; false when the end could not be written.
    bool close();

private:
    bool deflateInto(int flush);

    QFile m_file;
    z_stream m_zip{};
    bool m_open = false;
    qint64 m_position = 0;
};

} // namespace pax
