/*
 * Inflates a zlib file piece by piece into the caller's buffer. Reads and forward seeks both go
 * through inflateInto, which refills the input and moves the position; a backward seek rewinds
 * first. Once m_ended is set, further reads give nothing until a restart clears it.
 */
#include "messenger/zlibFileReader.h"

#include <algorithm>

namespace pax {
namespace {
constexpr qint64 inputSize = 64 * 1024;
constexpr qint64 skipSize = 64 * 1024;
} // namespace

zlibFileReader::zlibFileReader(const QString& path) : m_file(path) {
    if (inflateInit(&m_zip) != Z_OK) {
        return;
    }
    m_open = m_file.open(QIODevice::ReadOnly);
    if (!m_open) {
        // close() acts only when m_open is set, so the inflate state has to be freed here.
        inflateEnd(&m_zip);
    }
}

zlibFileReader::~zlibFileReader() {
    close();
}

void zlibFileReader::close() {
    if (m_open) {
        m_open = false;
        inflateEnd(&m_zip);
        m_file.close();
    }
}

QByteArray zlibFileReader::read(qint64 count) {
    QByteArray bytes;
    if (!m_open || count <= 0) {
        return bytes;
    }
    bytes.resize(count);
    const qint64 delivered = inflateInto(bytes.data(), count);
    bytes.truncate(delivered);
    return bytes;
}

// Each round either takes input, gives output or ends the stream, so the loop always ends.
qint64 zlibFileReader::inflateInto(char* room, qint64 count) {
    qint64 delivered = 0;
    while (delivered < count && !m_ended) {
        if (m_zip.avail_in == 0) {
            m_input.resize(inputSize);
            const qint64 got = m_file.read(m_input.data(), inputSize);
            m_zip.next_in = reinterpret_cast<Bytef*>(m_input.data());
            // A failed read gives -1, taken as no input; inflate then makes no progress and the
            // stuck test below ends the loop.
            m_zip.avail_in = uInt(std::max<qint64>(got, 0));
        }
        const uInt before = m_zip.avail_in;
        // avail_out is an unsigned int, so a larger request is served in rounds of at most 1 GiB.
        const qint64 chunk = std::min<qint64>(count - delivered, 1 << 30);
        m_zip.next_out = reinterpret_cast<Bytef*>(room + delivered);
        m_zip.avail_out = uInt(chunk);
        const int result = inflate(&m_zip, Z_NO_FLUSH);
        const qint64 produced = chunk - m_zip.avail_out;
        delivered += produced;
        const bool stuck = produced == 0 && m_zip.avail_in == before;
        if (result == Z_STREAM_END || (result != Z_OK && result != Z_BUF_ERROR) || stuck) {
            m_ended = true;
        }
    }
    m_position += delivered;
    return delivered;
}

bool zlibFileReader::restart() {
    // Input left from the old place must go, or it would be inflated ahead of the file's first
    // bytes.
    m_zip.avail_in = 0;
    m_ended = false;
    m_position = 0;
    return m_file.seek(0) && inflateReset(&m_zip) == Z_OK;
}

void zlibFileReader::seek(qint64 position) {
    if (!m_open) {
        return;
    }
    if (position < m_position && !restart()) {
        m_ended = true;
        return;
    }
    // Deflated data has no random access, so skipped bytes are inflated and thrown away: going
    // from 100000 to 170000 takes rounds of 65536 and 4464.
    QByteArray scratch(skipSize, Qt::Uninitialized);
    while (m_position < position && !m_ended) {
        inflateInto(scratch.data(), std::min(skipSize, position - m_position));
    }
}

} // namespace pax
