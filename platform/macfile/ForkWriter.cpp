#include "platform/macfile/ForkWriter.h"

#include "platform/macfile/MacResult.h"

#include <cerrno>

namespace pax {

ForkWriter::ForkWriter(const QString& path) : m_file(path) {}

qint32 ForkWriter::open() {
    if (!m_file.open(QIODevice::WriteOnly) ||
        !m_file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        return macResult::fromErrno(errno);
    }
    return macResult::noErr;
}

qint32 ForkWriter::read(char*, qint64, qint64* delivered) {
    *delivered = 0;
    return macResult::permErr;
}

qint32 ForkWriter::write(const char* bytes, qint64 count) {
    if (m_closed) {
        return macResult::rfNumErr;
    }
    if (m_file.write(bytes, count) != count) {
        return failed(macResult::fromErrno(errno));
    }
    m_written += count;
    return macResult::noErr;
}

qint32 ForkWriter::flush() {
    if (m_closed) {
        return macResult::rfNumErr;
    }
    return m_file.flush() ? macResult::noErr : failed(macResult::fromErrno(errno));
}

qint32 ForkWriter::failed(qint32 result) {
    if (m_failure == macResult::noErr) {
        m_failure = result == macResult::noErr ? macResult::ioErr : result;
    }
    return m_failure;
}

qint32 ForkWriter::close() {
    if (m_closed) {
        return macResult::rfNumErr;
    }
    m_closed = true;
    // A write error that only shows when the buffer is flushed is not seen by commit(): without
    // these checks a cut-short fork would replace the whole one.
    if (m_failure == macResult::noErr && !m_file.flush()) {
        failed(macResult::fromErrno(errno));
    }
    if (m_failure != macResult::noErr) {
        m_file.cancelWriting(); // commit() then drops the temporary file at once
        m_file.commit();
        return m_failure;
    }
    return m_file.commit() ? macResult::noErr : macResult::fromErrno(errno);
}

} // namespace pax
