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

} // namespace attachmentsStuff
} // namespace pax
