// The decoding half of MacBinaryStream.
#include "macbinary/MacBinaryStream.h"

#include "macbinary/MacBinaryHeader.h"
#include "platform/macfile/MacResult.h"

#include <cstring>

namespace pax {

namespace {

constexpr quint32 unknownCode = 0x3F3F3F3F; // "????"

quint8 byteAt(const QByteArray& header, int offset) {
    return static_cast<quint8>(header[offset]);
}

} // namespace

void MacBinaryStream::DecodeConstructor(const QByteArray& macBinaryHeader) {
    using namespace macBinary;
    if (m_constructed) {
        return;
    }
    m_constructed = true;
    if (macBinaryHeader.size() < headerLength) {
        m_d.lastError = headerTooShort;
        return;
    }
    m_d.decoding = true;
    // A copy of its own: the text may be a view of the caller's bytes.
    const QByteArray header(macBinaryHeader.constData(), headerLength);
    if (!acceptable(header)) {
        m_d.lastError = headerRefused; // no header kept: nothing of it is ever used
        return;
    }
    m_d.header = header;
    m_d.comment = QByteArray(commentCapacity, '\0');
    m_d.dataLength = get32(header, at::dataLength);
    m_d.resLength = get32(header, at::resourceLength);
    m_d.commentLength = get16(header, at::commentLength);
    m_d.paddedDataLength = roundUp128(m_d.dataLength);
    m_d.paddedResLength = roundUp128(m_d.resLength);
}

void MacBinaryStream::SetDecodeDesitination(const QString& dst, const QString& dstRF) {
    if (!m_d.decoding || m_d.header.isEmpty()) {
        return; // no accepted header: nothing may be written
    }
    if (dst.isEmpty()) {
        m_d.lastError = noDestination;
        return;
    }
    if (m_d.dataForkRef) {
        m_d.lastError = destinationInUse;
        return;
    }
    m_d.destination = dst;
    const qint32 prepared =
        prepareDestination(dst, macBinary::get32(m_d.header, macBinary::at::type),
                           macBinary::get32(m_d.header, macBinary::at::creator));
    if (prepared != macResult::noErr) {
        m_d.lastError = prepared;
        return;
    }
    m_d.destPrepared = true;
    m_d.lastError = m_files.openFork(dst, Fork::Data, ForkAccess::Write, &m_d.dataForkRef);
    if (m_d.lastError != macResult::noErr) {
        return;
    }
    if (dstRF.isEmpty()) {
        m_d.lastError = m_files.openFork(dst, Fork::Resource, ForkAccess::Write, &m_d.resForkRef);
    } else {
        m_d.lastError = prepareDestination(dstRF, unknownCode, unknownCode);
        if (m_d.lastError != macResult::noErr) {
            return;
        }
        m_d.destResRef = dstRF;
        m_d.lastError = m_files.openFork(dstRF, Fork::Data, ForkAccess::Write, &m_d.resForkRef);
    }
    // A resource fork that did not open is not fatal: its bytes will fail to write.
    m_d.sectionPos = 0;
    m_d.decodeStep = firstSectionFrom(DecodeStep::DataFork);
    m_d.forksOpen = true;
}

// A file that does not exist yet is created with the given type and creator.
qint32 MacBinaryStream::prepareDestination(const QString& path, quint32 type, quint32 creator) {
    MacFileInfo info;
    if (m_files.readInfo(path, &info) == macResult::noErr) {
        return macResult::noErr;
    }
    return m_files.createFile(path, type, creator);
}

MacBinaryStream::DecodeStep MacBinaryStream::firstSectionFrom(DecodeStep step) const {
    if (step <= DecodeStep::DataFork && m_d.dataForkRef && m_d.dataLength != 0) {
        return DecodeStep::DataFork;
    }
    if (step <= DecodeStep::ResourceFork && m_d.resLength != 0) {
        return DecodeStep::ResourceFork;
    }
    if (step <= DecodeStep::Comment && m_d.commentLength != 0) {
        return DecodeStep::Comment;
    }
    return DecodeStep::Done;
}

// Every step consumes at least one byte or moves to the next step, so this always ends.
void MacBinaryStream::Decode(const char* bytes, qint64 length) {
    while (length > 0 && m_d.decodeStep != DecodeStep::Done) {
        qint64 used = 0;
        switch (m_d.decodeStep) {
        case DecodeStep::DataFork:
            used = DecodingFork(m_d.dataForkRef.get(), m_d.dataLength, m_d.paddedDataLength, bytes,
                                length, firstSectionFrom(DecodeStep::ResourceFork));
            break;
        case DecodeStep::ResourceFork:
            used = DecodingFork(m_d.resForkRef.get(), m_d.resLength, m_d.paddedResLength, bytes,
                                length, firstSectionFrom(DecodeStep::Comment));
            break;
        case DecodeStep::Comment:
            used = DecodingStepComment(bytes, length);
            break;
        case DecodeStep::Done:
            break;
        }
        bytes += used;
        length -= used;
    }
}

// Writes the bytes that belong to the fork, then skips its padding. A failed write is
// recorded and decoding goes on.
qint64 MacBinaryStream::DecodingFork(OpenFork* fork, qint64 length, qint64 padded,
                                     const char* bytes, qint64 count, DecodeStep next) {
    qint64 used = 0;
    if (m_d.sectionPos < length) {
        used = qMin(count, length - m_d.sectionPos);
        m_d.lastError = fork ? fork->write(bytes, used) : macResult::rfNumErr;
        m_d.sectionPos += used;
    }
    if (m_d.sectionPos >= length) {
        const qint64 padding = qMin(count - used, padded - m_d.sectionPos);
        m_d.sectionPos += padding;
        used += padding;
        if (m_d.sectionPos == padded) {
            m_d.sectionPos = 0;
            m_d.decodeStep = next;
        }
    }
    return used;
}

// A header may announce up to 65535 comment bytes; only what the buffer holds is kept.
qint64 MacBinaryStream::DecodingStepComment(const char* bytes, qint64 count) {
    const qint64 used = qMin(count, m_d.commentLength - m_d.sectionPos);
    const qint64 kept = qBound<qint64>(0, macBinary::commentCapacity - m_d.sectionPos, used);
    std::memcpy(m_d.comment.data() + m_d.sectionPos, bytes, kept);
    m_d.sectionPos += used;
    if (m_d.sectionPos >= m_d.commentLength) {
        m_d.decodeStep = DecodeStep::Done;
    }
    return used;
}

void MacBinaryStream::finishDestination() {
    using namespace macBinary;
    const QByteArray& h = m_d.header;
    MacFileInfo info;
    info.finder.type = get32(h, at::type);
    info.finder.creator = get32(h, at::creator);
    info.finder.flags =
        static_cast<quint16>(byteAt(h, at::flagsHigh) << 8 | byteAt(h, at::flagsLow));
    info.finder.locationV = static_cast<qint16>(get16(h, at::locationV));
    info.finder.locationH = static_cast<qint16>(get16(h, at::locationH));
    info.finder.lastWord = get16(h, at::lastWord);
    info.extended.flags = byteAt(h, at::extendedFlags); // all the header keeps of it
    info.creationDate = get32(h, at::creationDate);
    info.modificationDate = get32(h, at::modificationDate);
    m_files.writeInfo(m_d.destination, info);
    if (m_d.commentLength != 0) {
        const qint64 kept = qMin<qint64>(m_d.commentLength, commentCapacity);
        m_files.writeComment(m_d.destination, m_d.comment.left(kept));
    }
}

} // namespace pax
