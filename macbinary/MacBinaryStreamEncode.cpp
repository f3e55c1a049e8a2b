// The encoding half of MacBinaryStream.
#include "macbinary/MacBinaryStream.h"

#include "macbinary/MacBinaryHeader.h"
#include "platform/macfile/MacResult.h"

#include <QFile>
#include <QFileInfo>

#include <cstring>

namespace pax {

namespace {

// The file's name as header bytes: cut to what the name field holds, never inside a UTF-8
// character.
QByteArray headerName(const QString& path) {
    QByteArray name = QFile::encodeName(QFileInfo(path).fileName());
    if (name.size() > macBinary::nameCapacity) {
        // With 62 ASCII bytes and then a two-byte character, name[63] is a continuation byte, so
        // the cut moves back to 62 and the whole character is dropped.
        qsizetype cut = macBinary::nameCapacity;
        while (cut > 0 && (static_cast<quint8>(name[cut]) & 0xc0) == 0x80) {
            --cut; // name[cut] continues a character: cut before that character's first byte
        }
        name.truncate(cut);
    }
    return name;
}

quint32 osTypeOr(const QByteArray* text, quint32 fallback) {
    // osTypeFromBytes gets a bare pointer without a length, so the size is checked first. A
    // shorter text is ignored, not padded.
    return text != nullptr && text->size() >= 4 ? osTypeFromBytes(text->constData()) : fallback;
}

} // namespace

void MacBinaryStream::EncodeConstructor(const QString& source, const QString& sourceRF,
                                        const MacBinaryOverrides* overrides) {
    if (m_constructed) {
        return;
    }
    // Set before the source is checked, so even an empty source uses up the stream's one
    // constructor call.
    m_constructed = true;
    m_d.decoding = false;
    if (source.isEmpty()) {
        m_d.lastError = noSource;
        return;
    }
    // Set before the forks are opened, so that Close handles whichever of them did open.
    m_d.forksOpen = true;
    m_d.header = QByteArray(macBinary::headerLength, '\0');
    m_d.comment = QByteArray(macBinary::commentCapacity, '\0');
    m_d.encodeStep = EncodeStep::Header;
    fillHeader(source, overrides);
    if (!openSourceForks(source, sourceRF)) {
        // refuse() has emptied the header by now, so the writes below would land outside it.
        return;
    }
    readSourceComment(source);
    // Must stay last: the checksum covers bytes 0 to 123, which include the fork lengths and the
    // comment length filled in just above.
    macBinary::put16(&m_d.header, macBinary::at::crc,
                     macBinary::crc(m_d.header.constData(), macBinary::at::crc));
}

void MacBinaryStream::fillHeader(const QString& source, const MacBinaryOverrides* overrides) {
    using namespace macBinary;
    MacFileInfo info; // stays zero where the file cannot tell
    m_files.readInfo(source, &info);
    const QByteArray name = headerName(source);
    m_d.header[at::nameLength] = static_cast<char>(name.size());
    // headerName returns at most 63 bytes, which end just before the type field at offset 65.
    std::memcpy(m_d.header.data() + at::name, name.constData(), name.size());
    put32(&m_d.header, at::type,
          osTypeOr(overrides ? &overrides->type : nullptr, info.finder.type));
    put32(&m_d.header, at::creator,
          osTypeOr(overrides ? &overrides->creator : nullptr, info.finder.creator));
    // Given overrides replace all the flag bytes, even with zeros, while a type or creator that is
    // too short falls back to the file's own. Without overrides, flags of 0x0120 are split into
    // 0x01 here and 0x20 in flagsLow.
    m_d.header[at::flagsHigh] =
        static_cast<char>(overrides ? overrides->flagsHigh : info.finder.flags >> 8);
    m_d.header[at::flagsLow] =
        static_cast<char>(overrides ? overrides->flagsLow : info.finder.flags & 0xff);
    put16(&m_d.header, at::locationV, static_cast<quint16>(info.finder.locationV));
    put16(&m_d.header, at::locationH, static_cast<quint16>(info.finder.locationH));
    put16(&m_d.header, at::lastWord, info.finder.lastWord);
    put32(&m_d.header, at::creationDate, static_cast<quint32>(info.creationDate));
    put32(&m_d.header, at::modificationDate, static_cast<quint32>(info.modificationDate));
    std::memcpy(m_d.header.data() + at::signature, "mBIN", 4);
    m_d.header[at::extendedFlags] =
        static_cast<char>(overrides ? overrides->extendedFlags : info.extended.flags & 0xff);
    m_d.header[at::writerVersion] = static_cast<char>(130);
    m_d.header[at::minimumVersion] = static_cast<char>(129);
}

bool MacBinaryStream::openSourceForks(const QString& source, const QString& sourceRF) {
    // A fork that cannot be opened reports length 0 and is left out of the stream; it sets no
    // error.
    m_d.dataLength = openSourceFork(source, Fork::Data, &m_d.dataForkRef);
    m_d.resLength = sourceRF.isEmpty() ? openSourceFork(source, Fork::Resource, &m_d.resForkRef)
                                       : openSourceFork(sourceRF, Fork::Data, &m_d.resForkRef);
    // The header's length fields are read back as signed 32-bit numbers.
    if (m_d.dataLength > INT32_MAX || m_d.resLength > INT32_MAX) {
        refuse(forkTooLarge);
        return false;
    }
    macBinary::put32(&m_d.header, macBinary::at::dataLength, static_cast<quint32>(m_d.dataLength));
    macBinary::put32(&m_d.header, macBinary::at::resourceLength,
                     static_cast<quint32>(m_d.resLength));
    return true;
}

qint64 MacBinaryStream::openSourceFork(const QString& path, Fork which,
                                       std::unique_ptr<OpenFork>* fork) {
    if (m_files.openFork(path, which, ForkAccess::Read, fork) != macResult::noErr || !*fork) {
        fork->reset(); // a fork that does not open counts as absent
        return 0;
    }
    // This size goes into the header and fixes how many bytes the section will carry, whatever
    // happens to the file later.
    return (*fork)->size();
}

void MacBinaryStream::readSourceComment(const QString& source) {
    QByteArray comment;
    if (m_files.readComment(source, &comment) != macResult::noErr) {
        comment.clear();
    }
    // Longer comments are cut to the buffer's 256 bytes, and the header gets the cut length, so it
    // agrees with the section that follows.
    m_d.commentLength = qMin<qint64>(comment.size(), macBinary::commentCapacity);
    std::memcpy(m_d.comment.data(), comment.constData(), m_d.commentLength);
    macBinary::put16(&m_d.header, macBinary::at::commentLength,
                     static_cast<quint16>(m_d.commentLength));
}

// Nothing of the file will be encoded: no header, no forks, and the stream is at its end.
void MacBinaryStream::refuse(qint32 error) {
    // With the flag cleared and the forks dropped here, a later Close does nothing and cannot
    // replace the error code with a close result.
    m_d.forksOpen = false;
    m_d.dataForkRef.reset();
    m_d.resForkRef.reset();
    m_d.header.clear();
    m_d.comment.clear();
    m_d.dataLength = m_d.resLength = m_d.commentLength = 0;
    m_d.encodeStep = EncodeStep::Done;
    m_d.lastError = error;
}

// Relies on the order of the enum, and the strict comparison leaves out the step just finished.
// With no data bytes and 500 resource bytes, Header leads straight to ResourceFork. Skipping empty
// sections also matters to EncodingStepFork, which takes a read of zero bytes as a failure.
MacBinaryStream::EncodeStep MacBinaryStream::firstSectionAfter(EncodeStep step) const {
    if (step < EncodeStep::DataFork && m_d.dataForkRef && m_d.dataLength != 0) {
        return EncodeStep::DataFork;
    }
    if (step < EncodeStep::ResourceFork && m_d.resForkRef && m_d.resLength != 0) {
        return EncodeStep::ResourceFork;
    }
    if (step < EncodeStep::Comment && m_d.commentLength != 0) {
        return EncodeStep::Comment;
    }
    return EncodeStep::Done;
}

QByteArray MacBinaryStream::Encode(qint32 count) {
    // The size must be taken before encodeInto moves the stream on. The array starts uninitialized
    // and is then cut to the bytes actually written.
    QByteArray chunk(chunkRoom(count), Qt::Uninitialized);
    chunk.resize(encodeInto(count, chunk.data()));
    return chunk;
}

qint64 MacBinaryStream::chunkRoom(qint32 count) const {
    if (m_d.decoding || count < 1) {
        return 0;
    }
    switch (m_d.encodeStep) {
    case EncodeStep::Header:
        // The header is handed out whole, so even a count of 1 yields 128 bytes.
        return m_d.header.size();
    case EncodeStep::DataFork:
        // A fork's last chunk may carry up to 127 padding bytes beyond the count. The sum is done
        // in 64 bits, so the largest count does not overflow.
        return qMin<qint64>(count, m_d.dataLength) + macBinary::sectionUnit - 1;
    case EncodeStep::ResourceFork:
        return qMin<qint64>(count, m_d.resLength) + macBinary::sectionUnit - 1;
    case EncodeStep::Comment:
        return macBinary::commentCapacity;
    case EncodeStep::Done:
        break;
    }
    return 0;
}

qint64 MacBinaryStream::encodeInto(qint32 count, char* room) {
    if (m_d.decoding || count < 1) {
        return 0;
    }
    switch (m_d.encodeStep) {
    case EncodeStep::Header:
        return EncodingStepHeader(room);
    case EncodeStep::DataFork:
        // The step counts this length down in place, and chunkRoom sizes the next chunk from what
        // is left.
        return EncodingStepFork(m_d.dataForkRef.get(), &m_d.dataLength, count, room);
    case EncodeStep::ResourceFork:
        return EncodingStepFork(m_d.resForkRef.get(), &m_d.resLength, count, room);
    case EncodeStep::Comment:
        return EncodingStepComment(room);
    case EncodeStep::Done:
        break;
    }
    return 0;
}

qint64 MacBinaryStream::EncodingStepHeader(char* room) {
    std::memcpy(room, m_d.header.constData(), m_d.header.size());
    m_d.sectionPos = 0;
    m_d.encodeStep = firstSectionAfter(EncodeStep::Header);
    return m_d.header.size();
}

// Never reads past the fork length the header announced, so a file that grew since cannot
// shift the sections after it. A fork that stops delivering before that length has the rest of
// its section filled with zeros, and the stream ends after it.
qint64 MacBinaryStream::EncodingStepFork(OpenFork* fork, qint64* remaining, qint32 count,
                                         char* room) {
    const qint64 wanted = qMin<qint64>(count, *remaining);
    qint64 delivered = 0;
    if (!m_d.forkFailed) {
        // A short read is no failure: the chunk is just shorter and the next call goes on from
        // there. Only a read that delivers nothing counts as failed, and one that also reports no
        // error is recorded as eofErr.
        const qint32 result = fork->read(room, wanted, &delivered);
        if (delivered <= 0) {
            delivered = 0;
            m_d.forkFailed = true;
            m_d.lastError = result != macResult::noErr ? result : macResult::eofErr;
        }
    }
    if (m_d.forkFailed) {
        // Later chunks of a failed fork skip the read and come here with nothing delivered, so
        // they are zeros throughout.
        std::memset(room + delivered, 0, wanted - delivered);
        delivered = wanted;
    }
    m_d.sectionPos += delivered;
    *remaining -= delivered;
    qint64 length = delivered;
    if (*remaining <= 0) {
        // Padding depends on the position in the whole section, not on this chunk. A 300-byte fork
        // read with a count of 256 gives 256 bytes, then 44 bytes and 84 zeros, 384 in all.
        const qint64 padding = macBinary::roundUp128(m_d.sectionPos) - m_d.sectionPos;
        std::memset(room + length, 0, padding);
        length += padding;
        m_d.sectionPos = 0;
        m_d.encodeStep = m_d.forkFailed ? EncodeStep::Done : firstSectionAfter(m_d.encodeStep);
    }
    return length;
}

qint64 MacBinaryStream::EncodingStepComment(char* room) {
    const qint64 length = macBinary::commentSection(m_d.commentLength);
    // The buffer began as zeros, so it supplies the padding too: a 10-byte comment goes out as 128
    // bytes, the last 118 of them zero.
    std::memcpy(room, m_d.comment.constData(), length);
    m_d.encodeStep = EncodeStep::Done;
    return length;
}

} // namespace pax
