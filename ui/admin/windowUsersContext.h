#pragma once

#include <QString>
#include <QStringList>

class QDialog;

namespace pax {

class TQdestinationList;

// What the Users sheet needs of the program: the directory and the local user, the sort order,
// the Alt key, the server role, the two sends, the alerts and the modal run.
class windowUsersContext {
public:
    virtual ~windowUsersContext() = default;
    // Asked again at each use, since peers' mail is handled while the sheet is open; null: none.
    virtual TQdestinationList* directory() const = 0;
    virtual QString myname() const = 0;
    // The preference "sortlast".
    virtual bool sortByLastName() const = 0;
    virtual bool optionKeyDown() const = 0;
    // The local node's own flags hold "s".
    virtual bool amServer() const = 0;
    // One "delName" control mail per name, each to every user but that one.
    virtual void sendControlMailToAllDeleteName(const QStringList& names) = 0;
    // The local user's full update to every other available user.
    virtual void sendOwnSettings() = 0;
    // A one-button alert of the given type (2: caution).
    virtual void showAlert(qint32 type, const QString& message) = 0;
    // Runs the dialog modally (exec); returns when it has been closed. The dialog may be gone by
    // then.
    virtual void runModal(QDialog& dialog) = 0;
};

} // namespace pax
