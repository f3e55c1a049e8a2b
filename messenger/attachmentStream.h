#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <memory>

namespace pax {

class zlibFileReader;
class zlibFileWriter;

// The byte stream of a bundle file, plain or compressed, in the one direction it was opened for.
// Positions count bytes of the bundle's stream: of the file itself when plain, of the
// uncompressed bytes when compressed. Operations on a stream that did not open, or in the other
// direction, throw IOException; a read at the end gives fewer bytes or none.
class attachmentStream {
public:
    // Opens file: for reading, or created (owner read/write only, emptied) for writing.
    attachmentStream(const QString& file, bool compression, bool writing);
    ~attachmentStream();
    attachmentStream(const attachmentStream&) = delete;
    attachmentStream& operator=(const attachmentStream&) = delete;

    bool isOpen() const;
    void write(const QByteArray& data);
    QByteArray read(qint64 count);
    qint64 getPosition() const;
    // An absolute position; reading only.
    void setPosition(qint64 position);
    // Finishes the file; throws IOException when its last bytes could not be written. The
    // stream is not used afterwards.
    void close();

    const bool compression;
    const bool amWriting;

private:
    void needs(bool writing) const;

    std::unique_ptr<QFile> m_streamBinary;
    std::unique_ptr<zlibFileReader> m_streamZReader;
    std::unique_ptr<zlibFileWriter> m_streamZWriter;
};

} // namespace pax
