#pragma once

#include <QString>

namespace pax {

// The current user's login items: programs the desktop starts when the user logs in. An item is
// never added hidden; starting in the background is the program's own doing.
class loginItems {
public:
    virtual ~loginItems() = default;
    // Makes the program at applicationFile (an absolute path) start at login; false when the
    // item could not be written.
    virtual bool addFile(const QString& applicationFile) = 0;
    // Takes that program out of the login items; false when it was not among them.
    virtual bool removeFile(const QString& applicationFile) = 0;
};

} // namespace pax
