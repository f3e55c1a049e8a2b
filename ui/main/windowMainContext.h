#pragma once

#include <QImage>
#include <QString>

namespace pax {

class beeper;
class Clock;
class PXTmessenger;
class windowSetStatus;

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

    // --- the Set Status dialog ------------------------------------------------------------------
    // Whether the program is not the front one: the dialog brings it forward first.
    virtual bool inBackground() const { return false; }
    virtual void bringAppToFront(QWidget* /*window*/) {}
    // Runs the shown dialog modally and returns once it is hidden; the default is its exec().
    virtual void runSetStatus(windowSetStatus& dialog);
    // The beep of a refused character; the default is the application's.
    virtual beeper& keyBeeper();
    // The lock of the dialog's locked form; the default is none.
    virtual QImage lockPicture() const { return {}; }
};

} // namespace pax
