/*
 * Translates between the big-endian AppleDouble layout and AppleDoubleContents. To read,
 * tableLength tells from the header how many bytes the entry table needs, then parse walks that
 * table and fetches small entries through readAt, while the resource fork is only located, not
 * loaded. To write, layoutHead produces everything in front of the resource fork; the fork and
 * then the comment have to follow it in the file. holdsNothing tells whether the contents add
 * anything to what the file system already knows.
 */
#include "platform/macfile/AppleDouble.h"

#include <QtEndian>

namespace pax::appleDouble {

namespace {

constexpr quint32 magic = 0x00051607;
constexpr quint32 version2 = 0x00020000;
constexpr int entryLength = 12;
constexpr quint32 resourceForkId = 2;
constexpr quint32 commentId = 4;
constexpr quint32 fileDatesId = 8;
constexpr quint32 finderInfoId = 9;
constexpr int finderInfoLength = 32;
constexpr int fileDatesLength = 16;
// AppleDouble dates count seconds from 2000-01-01 UTC; this value means "not known".
constexpr qint64 seconds1904To2000 = 3029529600;
constexpr quint32 unknownDate = 0x80000000;

quint32 be32(const char* p) {
    return qFromBigEndian<quint32>(p);
}
quint16 be16(const char* p) {
    return qFromBigEndian<quint16>(p);
}

// Needs at least 16 bytes, which readEntry checks. With fewer than 32 the extended half keeps its
// defaults.
void decodeFinderInfo(const QByteArray& bytes, AppleDoubleContents* c) {
    const char* p = bytes.constData();
    c->finder.type = be32(p);
    c->finder.creator = be32(p + 4);
    c->finder.flags = be16(p + 8);
    c->finder.locationV = static_cast<qint16>(be16(p + 10));
    c->finder.locationH = static_cast<qint16>(be16(p + 12));
    c->finder.lastWord = be16(p + 14);
    if (bytes.size() < finderInfoLength) {
        return;
    }
    std::copy(p + 16, p + 24, c->extended.reserved1.begin());
    c->extended.flags = be16(p + 24);
    c->extended.reserved2 = be16(p + 26);
    c->extended.putAwayFolderId = be32(p + 28);
}

// Writes 32 bytes at f, at the same offsets decodeFinderInfo reads.
void encodeFinderInfo(const AppleDoubleContents& c, char* f) {
    qToBigEndian<quint32>(c.finder.type, f);
    qToBigEndian<quint32>(c.finder.creator, f + 4);
    qToBigEndian<quint16>(c.finder.flags, f + 8);
    qToBigEndian<quint16>(quint16(c.finder.locationV), f + 10);
    qToBigEndian<quint16>(quint16(c.finder.locationH), f + 12);
    qToBigEndian<quint16>(c.finder.lastWord, f + 14);
    std::copy(c.extended.reserved1.begin(), c.extended.reserved1.end(), f + 16);
    qToBigEndian<quint16>(c.extended.flags, f + 24);
    qToBigEndian<quint16>(c.extended.reserved2, f + 26);
    qToBigEndian<quint32>(c.extended.putAwayFolderId, f + 28);
}

// Gives seconds since 1904, with 0 for an unknown date. The stored number is signed: 0xFFFFFFFF is
// -1, one second before 2000, and gives 3029529599.
qint64 decodeDate(const char* p) {
    const quint32 raw = be32(p);
    if (raw == unknownDate) {
        return 0;
    }
    return static_cast<qint32>(raw) + seconds1904To2000;
}

void encodeDate(qint64 macDate, char* p) {
    const qint64 since2000 = macDate - seconds1904To2000;
    // The lower bound is strict because INT32_MIN has the same bits as unknownDate. Dates outside
    // the signed 32-bit range are written as unknown instead of wrapping round.
    const bool fits = macDate != 0 && since2000 > INT32_MIN && since2000 <= INT32_MAX;
    qToBigEndian<quint32>(fits ? static_cast<quint32>(since2000) : unknownDate, p);
}

// An entry too short for its kind is ignored, so its fields stay at their defaults.
void readEntry(quint32 id, const QByteArray& bytes, AppleDoubleContents* c) {
    if (id == finderInfoId && bytes.size() >= 16) {
        decodeFinderInfo(bytes.left(finderInfoLength), c);
    } else if (id == fileDatesId && bytes.size() >= 8) {
        c->creationDate = decodeDate(bytes.constData());
        c->modificationDate = decodeDate(bytes.constData() + 4);
    } else if (id == commentId) {
        c->comment = bytes;
    }
}

} // namespace

// Returns the length of header and table together, or 0 when the magic number or version does not
// match. Four entries give headerLength + 48.
qint64 tableLength(const QByteArray& start) {
    if (start.size() < headerLength || be32(start.constData()) != magic ||
        be32(start.constData() + 4) != version2) {
        return 0;
    }
    return headerLength + qint64(be16(start.constData() + 24)) * entryLength;
}

// The table must hold at least tableLength bytes. On false, contents is left untouched; true means
// only that the table was walked, and every entry may have been skipped.
bool parse(const QByteArray& table, qint64 fileSize, const ReadAt& readAt,
           AppleDoubleContents* contents) {
    const qint64 length = tableLength(table);
    if (length == 0 || table.size() < length) {
        return false;
    }
    *contents = AppleDoubleContents();
    quint32 seen = 0; // the first entry of each kind counts
    for (qint64 at = headerLength; at < length; at += entryLength) {
        const char* e = table.constData() + at;
        const quint32 id = be32(e);
        const qint64 offset = be32(e + 4);
        const qint64 size = be32(e + 8);
        // Shifting by 32 or more would be undefined, so such ids get no bit and are skipped.
        const quint32 bit = id < 32 ? (1u << id) : 0;
        // Both numbers come from 32-bit fields and are added as 64-bit ones, so the sum cannot
        // wrap. An entry reaching past the end of the file is skipped before its bit is set, so a
        // later one of the same kind can still count.
        if (bit == 0 || (seen & bit) || offset + size > fileSize) {
            continue;
        }
        seen |= bit;
        if (id == resourceForkId) {
            contents->resourceOffset = offset;
            contents->resourceLength = size;
        } else if (id == finderInfoId || id == fileDatesId || id == commentId) {
            // 32 bytes cover all that is decoded from Finder info and dates, however long the
            // entry claims to be; a comment is needed whole.
            readEntry(id, readAt(offset, id == commentId ? size : qMin<qint64>(size, 32)),
                      contents);
        }
    }
    return true;
}

QByteArray layoutHead(const AppleDoubleContents& c, qint64 resourceLength) {
    QByteArray head(resourceForkOffset, '\0');
    char* p = head.data();
    qToBigEndian<quint32>(magic, p);
    qToBigEndian<quint32>(version2, p + 4);
    qToBigEndian<quint16>(4, p + 24);
    // Finder info starts right behind the four table entries, at headerLength + 48, the dates at
    // headerLength + 80, and they end at headerLength + 96, which must not exceed
    // resourceForkOffset.
    const qint64 finderAt = headerLength + 4 * entryLength;
    const qint64 datesAt = finderAt + finderInfoLength;
    // Each row is id, offset, length. The comment comes last, so its offset depends on the
    // resource length passed in, and that fork must be written with exactly this length.
    const quint32 table[4][3] = {
        {finderInfoId, quint32(finderAt), finderInfoLength},
        {fileDatesId, quint32(datesAt), fileDatesLength},
        {resourceForkId, quint32(resourceForkOffset), quint32(resourceLength)},
        {commentId, quint32(resourceForkOffset + resourceLength), quint32(c.comment.size())}};
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 3; ++j) {
            qToBigEndian<quint32>(table[i][j], p + headerLength + i * entryLength + j * 4);
        }
    }
    encodeFinderInfo(c, p + finderAt);
    encodeDate(c.creationDate, p + datesAt);
    encodeDate(c.modificationDate, p + datesAt + 4);
    // A date of 0 is stored as unknownDate; leaving the zero bytes would mean 2000-01-01.
    encodeDate(0, p + datesAt + 8);  // backup
    encodeDate(0, p + datesAt + 12); // last access
    return head;
}

// A date counts as nothing when it is unknown or equals the file system's own, since dropping it
// then loses no information.
bool holdsNothing(const AppleDoubleContents& c, qint64 fsCreation, qint64 fsModification) {
    return c.resourceLength == 0 && c.comment.isEmpty() && c.finder == FinderInfo() &&
           c.extended == ExtendedFinderInfo() &&
           (c.creationDate == 0 || c.creationDate == fsCreation) &&
           (c.modificationDate == 0 || c.modificationDate == fsModification);
}

} // namespace pax::appleDouble
