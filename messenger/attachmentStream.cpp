/*
 * Gives plain and zlib-compressed bundle files one interface. The constructor makes one of three
 * backends from the two flags, and the other methods pick their path by which pointer is set.
 * needs guards the transfers, so a failed opening shows up as an IOException at the first read or
 * write, not in the constructor.
 */
#include "messenger/attachmentStream.h"

#include "core/Exceptions.h"
#include "messenger/zlibFileReader.h"
#include "messenger/zlibFileWriter.h"

namespace pax {

attachmentStream::attachmentStream(const QString& file, bool compressed, bool writing)
    : compression(compressed), amWriting(writing) {
    if (compression && writing) {
        m_streamZWriter = std::make_unique<zlibFileWriter>(file);
    } else if (compression) {
        m_streamZReader = std::make_unique<zlibFileReader>(file);
    } else {
        m_streamBinary = std::make_unique<QFile>(file);
        const bool opened =
            writing ? m_streamBinary->open(QIODevice::WriteOnly | QIODevice::Truncate,
                                           QFileDevice::ReadOwner | QFileDevice::WriteOwner)
                    : m_streamBinary->open(QIODevice::ReadOnly);
        if (!opened) {
            // Dropping the failed file leaves all three pointers null, so isOpen is false and
            // getPosition gives 0.
            m_streamBinary.reset();
        }
    }
}

attachmentStream::~attachmentStream() = default;

bool attachmentStream::isOpen() const {
    return (m_streamBinary && m_streamBinary->isOpen()) ||
           (m_streamZReader && m_streamZReader->isOpen()) ||
           (m_streamZWriter && m_streamZWriter->isOpen());
}

void attachmentStream::needs(bool writing) const {
    if (!isOpen()) {
        throw IOException("the bundle file is not open");
    }
    if (writing != amWriting) {
        throw IOException(writing ? "the bundle file is open for reading only"
                                  : "the bundle file is open for writing only");
    }
}

void attachmentStream::write(const QByteArray& data) {
    // Once this passes, either the plain file or the zlib writer exists, so the choice below
    // cannot meet a null pointer.
    needs(true);
    // A short write counts as a refusal too: 10 bytes taken out of 12 throws.
    const bool written =
        m_streamBinary ? m_streamBinary->write(data) == data.size() : m_streamZWriter->write(data);
    if (!written) {
        throw IOException("the bundle file refused bytes");
    }
}

QByteArray attachmentStream::read(qint64 count) {
    needs(false);
    if (count <= 0) {
        return QByteArray();
    }
    return m_streamBinary ? m_streamBinary->read(count) : m_streamZReader->read(count);
}

qint64 attachmentStream::getPosition() const {
    if (m_streamBinary) {
        return m_streamBinary->pos();
    }
    if (m_streamZReader) {
        return m_streamZReader->position();
    }
    return m_streamZWriter ? m_streamZWriter->position() : 0;
}

void attachmentStream::setPosition(qint64 position) {
    if (m_streamBinary && m_streamBinary->isOpen()) {
        m_streamBinary->seek(position);
        return;
    }
    // With no plain file open, passing this check means that the zlib reader is there to seek in.
    needs(false);
    m_streamZReader->seek(position);
}

void attachmentStream::close() {
    bool finished = true;
    if (m_streamBinary && m_streamBinary->isOpen()) {
        // QFile::close ignores errors from its own flush, so buffered bytes are flushed first to
        // learn whether they reached the file.
        finished = !amWriting || m_streamBinary->flush();
        m_streamBinary->close();
    } else if (m_streamZWriter && m_streamZWriter->isOpen()) {
        finished = m_streamZWriter->close();
    } else if (m_streamZReader) {
        m_streamZReader->close();
    }
    // Thrown after the closing, so the file is closed even when its end was lost.
    if (!finished) {
        throw IOException("the bundle file's last bytes could not be written");
    }
}

} // namespace pax
