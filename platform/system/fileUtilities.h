#pragma once

#include <QString>

namespace pax::fileUtilities {

// The running program's file (programs here are no bundles); empty while no application object
// exists. Failures are reported as "fileUtilsGetApplicationFile".
QString fileUtilsGetApplicationFile();
// The folder that holds the program.
QString fileUtilsGetApplicationFolder();

// Copies a file (into destination when that is a folder, under the source's name) or a folder
// with everything in it, depth first. Existing files are not replaced, copies are never
// world-writable, and links to folders, devices, pipes and sockets are not copied; a
// destination inside the source folder copies nothing. True when every item was copied.
// Failures are reported as "fileUtilsCopyFileOrFolder".
bool fileUtilsCopyFileOrFolder(const QString& source, const QString& destination);

} // namespace pax::fileUtilities
