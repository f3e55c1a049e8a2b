/*
 * Deflates the bytes it is given through one output buffer into a file. write feeds the
 * compressor, which may hold bytes back, so the file is a complete stream only after close has run
 * the finishing pass. The destructor closes too, but its result is lost; call close to learn of a
 * failure.
 */
#include "messenger/zlibFileWriter.h"

#include <array>

namespace pax {
namespace {
constexpr qsizetype bufferSize = 64 * 1024;
}

zlibFileWriter::zlibFileWriter(const QString& path) : m_file(path) {
    if (deflateInit(&m_zip, Z_DEFAULT_COMPRESSION) != Z_OK) {
        return;
    }
    m_open = m_file.open(QIODevice::WriteOnly | QIODevice::Truncate,
                         QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (!m_open) {
        // With m_open false, close() returns early and would leave the deflate state allocated.
        deflateEnd(&m_zip);
    }
}

zlibFileWriter::~zlibFileWriter() {
    close();
}

bool zlibFileWriter::write(const QByteArray& data) {
    if (!m_open) {
        return false;
    }
    m_zip.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
    m_zip.avail_in = uInt(data.size());
    const bool written = deflateInto(Z_NO_FLUSH);
    m_position += data.size();
    return written;
}

// Runs the compressor until it has taken all input (and, for Z_FINISH, ended the stream).
bool zlibFileWriter::deflateInto(int flush) {
    std::array<char, bufferSize> out;
    for (;;) {
        m_zip.next_out = reinterpret_cast<Bytef*>(out.data());
        m_zip.avail_out = uInt(out.size());
        const int result = deflate(&m_zip, flush);
        if (result == Z_STREAM_ERROR) {
            return false;
        }
        const qint64 produced = qint64(out.size()) - m_zip.avail_out;
        if (produced > 0 && m_file.write(out.data(), produced) != produced) {
            return false;
        }
        // A full output buffer may mean more is waiting inside the compressor, so a plain write
        // goes round again until room is left over. Finishing goes on until zlib reports the end
        // of the stream.
        const bool done = flush == Z_FINISH ? result == Z_STREAM_END
                                            : m_zip.avail_in == 0 && m_zip.avail_out != 0;
        if (done) {
            return true;
        }
    }
}

bool zlibFileWriter::close() {
    if (!m_open) {
        return false;
    }
    // Cleared first, so a second close, such as the destructor's, does not end the stream twice.
    m_open = false;
    m_zip.next_in = nullptr;
    m_zip.avail_in = 0;
    const bool ended = deflateInto(Z_FINISH);
    // Runs even when finishing failed, so the compressor's memory is freed either way.
    deflateEnd(&m_zip);
    const bool flushed = m_file.flush();
    m_file.close();
    return ended && flushed;
}

} // namespace pax
