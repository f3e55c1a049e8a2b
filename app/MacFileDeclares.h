#pragma once

#include <QString>

namespace pax {

class MacFiles;

// The Finder flags of a file or folder, kept in its AppleDouble sidecar through MacFiles (never
// in extended attributes).
namespace MacFileDeclares {

// How SetFinderInfoFlags combines the current flags with the value.
enum finderFlagsOperation : qint32 { flagsOr = 0, flagsAnd = 1, flagsXor = 2, flagsReplace = 3 };

// The flags word, sign-extended from 16 bits; 0 for a missing item, a root folder or any failure.
qint32 GetFinderInfoFlags(MacFiles& files, const QString& path);
// Combines the current flags with value by operation (any other code writes them back unchanged)
// and stores the low 16 bits. A missing item or a root folder is left alone.
void SetFinderInfoFlags(MacFiles& files, const QString& path, qint32 value, qint32 operation);

} // namespace MacFileDeclares
} // namespace pax
