#pragma once

#include "platform/Files.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace pax::desktopEntry {

// The Exec value that starts the program with the arguments, escaped for an entry file: the
// program's path in double quotes, then the arguments, which must be plain words (letters,
// digits and "-"). Empty for a path that is not absolute or holds control characters.
QString execValue(const QString& applicationFile, const QStringList& arguments = {});

// Whether an Exec line of an entry starts the program at applicationFile, with or without
// arguments.
bool execStarts(const QByteArray& line, const QString& applicationFile);

// Writes bytes to path unless the file holds them already, so that an entry kept current is not
// rewritten at every start. The folder is made when missing. False when the file could not be
// written.
bool keepFile(Files& files, const QString& path, const QByteArray& bytes);

} // namespace pax::desktopEntry
