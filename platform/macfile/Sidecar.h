#pragma once

#include "platform/macfile/AppleDouble.h"

#include <QString>

class QIODevice;

namespace pax::sidecar {

// "._<name>" beside the file.
QString pathFor(const QString& filePath);

// The creation and modification dates the file system reports, in seconds since 1904 (the
// creation date is the modification date where the file system keeps none).
void fileSystemDates(const QString& filePath, qint64* creation, qint64* modification);

// Reads the file's sidecar; false (and empty contents) when it has none or it is not an
// AppleDouble version 2 file.
bool load(const QString& filePath, AppleDoubleContents* contents);

// Replaces the sidecar atomically (owner read/write only) with contents; the resource fork
// is copied from `resource` at contents.resourceOffset. Removes the sidecar instead when
// contents hold nothing the file system does not keep. Returns a macResult code.
qint32 save(const QString& filePath, const AppleDoubleContents& contents, QIODevice* resource);

} // namespace pax::sidecar
