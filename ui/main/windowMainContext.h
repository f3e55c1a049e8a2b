#pragma once

#include <QImage>
#include <QString>
#include <QWidget>

namespace pax {

class beeper;
class Clock;
class PXTmessenger;
class windowSetStatus;

// What the main window needs of the program: who the local user is, the time, the roster
// messenger that logs and sends a status change, the Status menus to bring in step, and the
// program-wide actions of its close box, keys and Tools items. The defaults suit a window with
// no program around it.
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

    // --- the main window ------------------------------------------------------------------------
    // The program is ending (a session end counts): the close box then lets the window go.
    virtual bool quitting() const { return false; }
    // Hides every window of the program; starting it again shows them.
    virtual void hideApplication() {}
    // A network scan can start now: there is a roster messenger and no scan runs.
    virtual bool canScanNetwork() const { return false; }
    // Starts a network scan unless one runs.
    virtual void scanNetwork() {}
    // Shows a window of the program again, through the window hider.
    virtual void showWindow(QWidget& window) {
        window.show();
        window.raise();
    }
    // A caution alert with its explanation.
    virtual void showAlert(const QString& /*error*/, const QString& /*explanation*/) {}
};

} // namespace pax
