#pragma once

#include <QString>

namespace pax {

class Clock;
class PXTmessenger;

// What the main window needs of the program to set a status: who the local user is, the time,
// the roster messenger that logs and sends the change, and the Status menus to bring in step.
class windowMainContext {
public:
    virtual ~windowMainContext() = default;
    virtual QString myname() const = 0;
    virtual const Clock& clock() const = 0;
    // null: nothing is logged or sent.
    virtual PXTmessenger* rosterMessenger() const = 0;
    // Sets the check marks of the Status menus and the status button from the own status.
    virtual void statusSetMenusChecked() = 0;
};

} // namespace pax
