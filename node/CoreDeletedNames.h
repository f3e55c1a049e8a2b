#pragma once

#include "node/userNamesFile.h"

namespace pax {

// When each user name was deleted from the directory (UTC seconds), so older news of the name
// is refused.
class CoreDeletedNames : public userNamesFile {
public:
    using userNamesFile::userNamesFile;

    // Keeps the later of the recorded and the given time; saves only when the table changed.
    void addName(const QString& name, double time);
    // Saves only when the name was held.
    void removeName(const QString& name) { forgetName(name); }
    // 0 for a name never deleted, or whose stored time is no number.
    double deletionTime(const QString& name) const { return get(name).toNumber(); }
};

} // namespace pax
