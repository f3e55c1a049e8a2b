#pragma once

#include "core/list.h"

#include <QDialog>
#include <QPointer>
#include <QStringList>

class QCheckBox;
class QPushButton;

namespace pax {

class ListBoxSelectAllable;
class TQdestination;
class windowUsersContext;

// The Users sheet: every user of the directory with his state; per user whether the roster shows
// him (column 0's box) and whether he may change the local user's status (column 4's box), the
// default for new users, and the off-line users to delete. Nothing reaches the directory or the
// peers before OK; Cancel, or a close from outside, drops everything. Closing deletes it.
class WindowUsers : public QDialog {
    Q_OBJECT
public:
    enum column { kName = 0, kStatus, kVersion, kServer, kProxy };

    // Built and filled from the directory at once, invisible. The context must outlive it.
    explicit WindowUsers(windowUsersContext& context, QWidget* parent = nullptr);

    // The sheet that is open, or a new one kept in holder.
    static WindowUsers* shared(QPointer<WindowUsers>& holder, windowUsersContext& context);

    int usersListHeight() const;
    // Resized within its limits, the controls placed at once.
    void setSheetHeight(int height);
    // Window-modal on mainWindow through the context's modal run, started from the event loop;
    // returns at once. Once per sheet.
    void showAsSheetOf(QWidget& mainWindow);

    ListBoxSelectAllable* users() const { return m_users; }
    QCheckBox* newUserPrefCheck() const { return m_newUserPref_chk; }
    QPushButton* okButton() const { return m_ok_but; }
    QPushButton* cancelButton() const { return m_cancel_but; }
    QPushButton* deleteButton() const { return m_delete_but; }

    const QStringList& deleteNames() const { return m_deleteNames; }
    const list& myCantProxy() const { return m_myCantProxy; }
    const QString& myName() const { return m_myName; }
    bool newUserPref() const { return m_newUserPref; }

    // The handlers, by control and event.
    void users_Open();
    void users_Change();
    void delete_but_Open();
    void delete_but_Action();
    void ok_but_Action();
    void cancel_but_Action();
    void Event_Open();
    void enableButtons();

    // "on at <address>", "on via <his s>" or "off".
    static QString statusText(const TQdestination& entry);
    // The caution for users still on: one named, several named, or "Many users".
    static QString usersOnCaution(const QStringList& names);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildControls();
    void layoutControls();
    void setColumnWidths(bool optionKey, bool severalServers);
    void addRow(const QString& name, const TQdestination& entry);
    bool isMe(const QString& name) const;
    bool proxyChecked(int row) const;
    QString rowName(int row) const;
    void applyRow(int row, bool& changed, bool& proxyChanged);
    void applyOwnSettings(bool& changed, bool proxyChanged);
    void widen(int pixels);

    windowUsersContext& m_context;
    ListBoxSelectAllable* m_users = nullptr;
    QPushButton* m_ok_but = nullptr;
    QPushButton* m_cancel_but = nullptr;
    QPushButton* m_delete_but = nullptr;
    QCheckBox* m_newUserPref_chk = nullptr;

    QStringList m_deleteNames;
    list m_myCantProxy;
    QString m_myName;
    bool m_newUserPref = false;
    bool m_runAsked = false;
};

} // namespace pax
