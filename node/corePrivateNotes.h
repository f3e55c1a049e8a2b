#pragma once

#include "storage/fileHash.h"

namespace pax {

// The local user's private note on each user, kept on this machine only. Every change is saved
// at once; a missing file stays missing until the first one.
class corePrivateNotes : public fileHash {
public:
    explicit corePrivateNotes(const QString& file);

    // Stores and saves, also when the note is unchanged; an empty note keeps the name.
    void writeNote(const QString& name, const QString& note);
    // Saves only when the name was held.
    void deleteName(const QString& name);
};

} // namespace pax
