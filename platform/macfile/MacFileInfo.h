#pragma once

#include <QtGlobal>

#include <array>

class QDateTime;

namespace pax {

// The Finder information of a file: four-character type and creator as numbers (first
// character in the high byte), the Finder flags, the icon location and the word after it.
struct FinderInfo {
    quint32 type = 0;
    quint32 creator = 0;
    quint16 flags = 0;
    qint16 locationV = 0;
    qint16 locationH = 0;
    quint16 lastWord = 0;

    bool operator==(const FinderInfo&) const = default;
};

// The extended Finder information of a file, kept whole so that a rewrite loses nothing.
struct ExtendedFinderInfo {
    std::array<quint8, 8> reserved1{};
    quint16 flags = 0;
    quint16 reserved2 = 0;
    quint32 putAwayFolderId = 0;

    bool operator==(const ExtendedFinderInfo&) const = default;
};

// A file's catalog information. Dates are seconds since 1904-01-01 00:00 UTC; 0 is unknown.
struct MacFileInfo {
    FinderInfo finder;
    ExtendedFinderInfo extended;
    qint64 creationDate = 0;
    qint64 modificationDate = 0;

    bool operator==(const MacFileInfo&) const = default;
};

namespace macDates {
// Seconds from 1904-01-01 to 1970-01-01, both UTC.
constexpr qint64 unixEpochOffset = 2082844800;
qint64 fromDateTime(const QDateTime& dateTime); // 0 for an invalid date
} // namespace macDates

// Type and creator codes from their four characters and back.
quint32 osTypeFromBytes(const char* fourBytes);
void osTypeToBytes(quint32 code, char* fourBytes);

} // namespace pax
