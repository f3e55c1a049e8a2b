#pragma once

#include "platform/macfile/MacFileInfo.h"

#include <QByteArray>

#include <functional>

namespace pax {

// What this system keeps in a file's AppleDouble sidecar "._<name>" (layout in appleDouble.md).
struct AppleDoubleContents {
    FinderInfo finder;
    ExtendedFinderInfo extended;
    qint64 creationDate = 0; // seconds since 1904, 0 when the sidecar records none
    qint64 modificationDate = 0;
    QByteArray comment;
    qint64 resourceOffset = 0; // where the resource fork lies inside the sidecar
    qint64 resourceLength = 0;
};

namespace appleDouble {

constexpr int headerLength = 26;
// Where this system's sidecars keep the resource fork: right after the fixed entries, so a
// resource fork can be written before the comment that follows it is known.
constexpr qint64 resourceForkOffset = 122;

// How many bytes from the start of a file hold its entry table, judged from its first
// headerLength bytes; 0 when they do not begin an AppleDouble version 2 file.
qint64 tableLength(const QByteArray& start);

// Reads the sidecar described by its first tableLength() bytes. readAt(offset, length) gives
// bytes of the file, and is only asked for ranges inside fileSize. Entries that do not lie
// inside the file are ignored. False when the table is not an AppleDouble version 2 table.
using ReadAt = std::function<QByteArray(qint64 offset, qint64 length)>;
bool parse(const QByteArray& table, qint64 fileSize, const ReadAt& readAt,
           AppleDoubleContents* contents);

// The first resourceForkOffset bytes of a sidecar holding contents with a resource fork of
// resourceLength bytes; the fork follows them, then the comment.
QByteArray layoutHead(const AppleDoubleContents& contents, qint64 resourceLength);

// True when contents hold nothing the file system does not keep by itself: no resource fork,
// no comment, zero Finder information and no dates other than fsCreation and fsModification.
bool holdsNothing(const AppleDoubleContents& contents, qint64 fsCreation, qint64 fsModification);

} // namespace appleDouble
} // namespace pax
