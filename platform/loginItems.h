#pragma once

#include <QString>

namespace pax {

// The current user's login items: programs the desktop starts when the user logs in. An item is
// never added hidden; starting in the background is the program's own doing.
class loginItems {
public:
    // The argument the desktop passes to a program it starts at login, so that the program can
    // tell a start at login from every other start.
    static inline const QString atLoginArgument = QStringLiteral("--at-login");

    virtual ~loginItems() = default;
    // Makes the program at applicationFile (an absolute path) start at login with
    // atLoginArgument; false when the item could not be written. Adding it again rewrites it.
    virtual bool addFile(const QString& applicationFile) = 0;
    // Takes that program out of the login items; false when it was not among them.
    virtual bool removeFile(const QString& applicationFile) = 0;
};

} // namespace pax
