#pragma once

#include <QString>

namespace pax::SaveTemporaries {

// The temporary file of a replace is named ".<target>.pxtmp-<process id>-<random>" (the target's
// name cut short when it is long): hidden, and a name no store gives a key or record. One left
// behind by a crash is stale once its process is gone.

// The name pattern for a temporary file beside target, with "XXXXXX" where the random part goes.
QString templateFor(const QString& targetName);
// Whether a file name is one of a replace's temporary files (of any target).
bool isTemporaryName(const QString& fileName);
// Removes the stale temporary files in folder. A temporary file of a process that still runs
// (another account's program saving a shared file) is left alone; this process never has one
// between saves.
void removeStale(const QString& folder);

} // namespace pax::SaveTemporaries
