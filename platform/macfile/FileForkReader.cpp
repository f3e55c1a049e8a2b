#include "platform/macfile/FileForkReader.h"

#include "platform/macfile/MacResult.h"

#include <cerrno>

namespace pax {

FileForkReader::FileForkReader(const QString& path, qint64 offset, qint64 length)
    : m_file(path), m_offset(offset), m_length(length) {}

qint32 FileForkReader::open() {
    // Unbuffered: a read goes straight into the caller's chunk.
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
    if (wanted <= 0) {
        return max > 0 ? macResult::eofErr : macResult::noErr;
    }
    const qint64 got = m_file.read(into, wanted);
    if (got < 0) {
        return macResult::fromErrno(errno);
    }
    *delivered = got;
    m_position += got;
    return got == 0 ? macResult::eofErr : macResult::noErr;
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
