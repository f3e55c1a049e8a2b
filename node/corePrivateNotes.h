#pragma once

#include "node/userNamesFile.h"

namespace pax {

// The local user's private note on each user, kept on this machine only.
class corePrivateNotes : public userNamesFile {
public:
    using userNamesFile::userNamesFile;

    // Stores and saves, also when the note is unchanged; an empty note keeps the name.
    void writeNote(const QString& name, const QString& note);
    // Saves only when the name was held.
    void deleteName(const QString& name) { forgetName(name); }
};

} // namespace pax
