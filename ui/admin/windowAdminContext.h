#pragma once

#include "ui/main/TQdestsListBoxHandler.h"

#include <QString>
#include <QStringList>

namespace pax {

class TQdestinationList;

// What the Administration window needs of the program: the directory it lists, the sort order
// and pictures, the two sends, the name check, the alerts and beep, the Scan Timer window and
// the main window's reference to it.
class windowAdminContext {
public:
    virtual ~windowAdminContext() = default;
    // Null: the node has none, and the list stays empty. Must outlive the window's list
    // controller (the window drops it when it closes).
    virtual TQdestinationList* directory() const = 0;
    // The preference "sortlast", read once when the window opens.
    virtual bool sortByLastName() const = 0;
    virtual availabilityPictures pictures() const = 0;
    // One settings set as "settings" control mail to the recipients.
    virtual void sendSettings(const QString& set, bool addAllowed, bool addChosen,
                              const QStringList& recipients) = 0;
    // One "chgName" control mail to the recipients.
    virtual void sendChangeName(const QString& oldName, const QString& newName,
                                const QStringList& recipients) = 0;
    // Whether a user may be given the name; a refusal has shown its alert. exempt may come back
    // in other capitals (the user being renamed).
    virtual bool validateName(const QString& name, const QString& exempt) = 0;
    // A note alert with the message alone; waits until it is dismissed, while the event loop
    // runs on.
    virtual void showAlert(const QString& message) = 0;
    virtual void beep() = 0;
    // Shows the single Scan Timer window, made when none is open.
    virtual void showScanTimer() = 0;
    virtual bool quitting() const = 0;
    // The window has closed while the program goes on: the main window forgets it.
    virtual void windowClosed() = 0;
};

} // namespace pax
