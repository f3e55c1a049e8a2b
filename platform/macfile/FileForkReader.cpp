/*
 * Delivers a fixed stretch of a file in sequence through a buffer of its own. open() settles the
 * length and seeks to the start once; after that read() copies from the buffer and calls refill()
 * when it runs dry. m_position counts bytes delivered and m_taken bytes fetched, so m_taken runs
 * ahead by what the buffer still holds.
 */
#include "platform/macfile/FileForkReader.h"

#include "platform/macfile/MacResult.h"

#include <cerrno>
#include <cstring>

namespace pax {

FileForkReader::FileForkReader(const QString& path, qint64 offset, qint64 length)
    : m_file(path), m_offset(offset), m_length(length) {}

qint32 FileForkReader::open() {
    // Unbuffered: the reader keeps its own, larger buffer.
    if (!m_file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        return macResult::fromErrno(errno);
    }
    if (m_length < 0) {
        m_length = m_file.size();
    }
    return m_file.seek(m_offset) ? macResult::noErr : macResult::ioErr;
}

qint32 FileForkReader::read(char* into, qint64 max, qint64* delivered) {
    *delivered = 0;
    const qint64 wanted = qMin(max, m_length - m_position);
    // Asking for zero bytes succeeds even at the end; only a real request there gets eofErr.
    if (wanted <= 0) {
        return max > 0 ? macResult::eofErr : macResult::noErr;
    }
    qint64 got = 0;
    while (got < wanted) {
        if (m_bufferAt == m_buffer.size() && !refill()) {
            // A failure after some bytes were copied is held back so that those bytes are
            // delivered. The buffer is then empty, so the next call tries the file again.
            if (got == 0 && m_readFailed) {
                return macResult::fromErrno(errno);
            }
            break;
        }
        const qint64 n = qMin(wanted - got, m_buffer.size() - m_bufferAt);
        std::memcpy(into + got, m_buffer.constData() + m_bufferAt, size_t(n));
        m_bufferAt += n;
        got += n;
    }
    *delivered = got;
    m_position += got;
    return got == 0 ? macResult::eofErr : macResult::noErr;
}

// Call only when the buffer is used up, since its contents are replaced. A fork of 300000 bytes
// takes two fills, of 262144 and 37856 bytes.
bool FileForkReader::refill() {
    // Large reads: a chunk of a few kilobytes each from the system would cost a call each.
    const qint64 size = qMin(bufferSize, m_length - m_taken);
    m_buffer.resize(size);
    const qint64 got = size > 0 ? m_file.read(m_buffer.data(), size) : 0;
    m_readFailed = got < 0;
    m_buffer.resize(qMax<qint64>(got, 0));
    m_taken += m_buffer.size();
    m_bufferAt = 0;
    return got > 0;
}

qint32 FileForkReader::write(const char*, qint64) {
    return macResult::permErr;
}

qint32 FileForkReader::flush() {
    return macResult::noErr;
}

qint32 FileForkReader::close() {
    m_file.close();
    return macResult::noErr;
}

} // namespace pax
