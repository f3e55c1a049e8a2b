#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace pax {

// The Users sheet as the Users command sizes and shows it.
class usersSheet {
public:
    virtual ~usersSheet() = default;
    virtual int height() const = 0;
    virtual void setHeight(int height) = 0;
    // The height of its list of users.
    virtual int usersListHeight() const = 0;
    // Shows it window-modal on mainWindow and returns at once.
    virtual void showAsSheetOf(QWidget& mainWindow) = 0;
};

// The windows the menu commands open that are made elsewhere. An empty one makes its command do
// nothing.
struct menuWindows {
    // Opens the Preferences window on the page given.
    std::function<void(qint32 page)> openPreferences;
    std::function<void()> showNetworking;
    // The Users sheet's one instance; null: none.
    std::function<usersSheet*()> users;
    // Asks for the new name with the title given; true with the confirmed name in name. Empty: the
    // environment's name prompt.
    std::function<bool(QString& name, const QString& title)> askNewName;
};

} // namespace pax
