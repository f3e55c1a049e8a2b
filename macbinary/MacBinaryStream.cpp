/*
 * Holds what both directions share: closing, the end test, and the length and name answers. The
 * forksOpen flag, set by EncodeConstructor or SetDecodeDesitination, tells Close whether there is
 * work. A decoder writes its file information first, then closes the forks, and sets permissions
 * last.
 */
#include "macbinary/MacBinaryStream.h"

#include "macbinary/MacBinaryHeader.h"
#include "platform/macfile/AppleDoubleFiles.h"
#include "platform/macfile/MacResult.h"

namespace pax {

namespace {

MacFiles& realFiles() {
    static AppleDoubleFiles files; // stateless, so one serves every stream
    return files;
}

} // namespace

MacBinaryStream::MacBinaryStream(MacFiles* files) : m_files(files ? *files : realFiles()) {}

MacBinaryStream::~MacBinaryStream() {
    Close();
}

void MacBinaryStream::Close() {
    if (!m_d.forksOpen) {
        return;
    }
    // Cleared first, so the destructor's Close after an explicit one returns at once.
    m_d.forksOpen = false;
    if (m_d.decoding) {
        finishDestination();
    }
    closeForks();
    // After the forks: closing the data fork puts a new file in the old one's place.
    if (m_d.decoding && m_d.destPrepared) {
        m_files.setPlainPermissions(m_d.destination);
    }
}

void MacBinaryStream::closeForks() {
    for (std::unique_ptr<OpenFork>* fork : {&m_d.dataForkRef, &m_d.resForkRef}) {
        if (*fork) {
            if (m_d.decoding) {
                (*fork)->flush();
            }
            // The data fork goes first, so with both open the resource fork's result remains.
            m_d.lastError = (*fork)->close();
            fork->reset();
        }
    }
}

bool MacBinaryStream::EndOfFile() const {
    return m_d.decoding || m_d.encodeStep == EncodeStep::Done;
}

qint64 MacBinaryStream::Length() const {
    if (m_d.decoding || m_d.header.isEmpty()) {
        return 0;
    }
    // Before encoding, 300 data bytes, no resource fork and a 10-byte comment give 128 + 0 + 384 +
    // 128 = 640.
    return macBinary::headerLength + macBinary::roundUp128(m_d.resLength) +
           macBinary::roundUp128(m_d.dataLength) + macBinary::commentSection(m_d.commentLength);
}

QByteArray MacBinaryStream::OriginalFileName() const {
    if (m_d.header.isEmpty()) {
        return QByteArray();
    }
    const int length = qMin<int>(static_cast<quint8>(m_d.header[macBinary::at::nameLength]),
                                 macBinary::nameCapacity);
    return m_d.header.mid(macBinary::at::name, length);
}

} // namespace pax
