#pragma once

#include <QString>

namespace pax {

class Clock;
class Files;

namespace attachmentsStuff {

// A path in folder that names no file yet, named by the clock's microsecond count in decimal, or
// by the next free number when that name is taken in files. Creates the folder (owner only) when
// it does not exist. The file itself is not created. "" when folder is "" or cannot be made.
QString TQNmakeAttachmentsFile(const QString& folder, const Clock& clock, Files& files);

// The folder a bundle's entries are unpacked into: the bundle's sibling named by the bundle's name
// followed by "f" (bundle 987 unpacks into 987f). It need not exist.
QString getAttachmentFolderFromBundle(const QString& bundle);

} // namespace attachmentsStuff
} // namespace pax
