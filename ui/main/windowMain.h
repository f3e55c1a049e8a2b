#pragma once

#include "core/Registration.h"
#include "node/TQdestinationStatusClient.h"
#include "settings/widgets/winStateWindow.h"

#include <QPointer>

#include <functional>
#include <memory>

class QLabel;
class QMenuBar;
class QTreeWidget;
class QTreeWidgetItem;
class QVBoxLayout;

namespace pax {

class preferences;
class statusArea;
class statusButton;
class TQdestinationList;
class windowMainContext;

// The main roster window: every user of the directory with his availability, kept in step with
// the directory's changes, and the label "scanning" while a network scan runs. Its place, size
// and visibility are kept in the window states under "kelvane". The directory must outlive the
// window, or be detached first.
class windowMain : public winStateWindow, public TQdestinationStatusClient {
public:
    static inline const QString stateName = QStringLiteral("kelvane");

    // Not shown: a restored state shows it when it was visible; the owner shows it otherwise.
    windowMain(std::shared_ptr<preferences> winStates, TQdestinationList* directory,
               std::shared_ptr<const screenSet> screens = nullptr, QWidget* parent = nullptr);
    ~windowMain() override;

    // Follows another directory (null: none), refilling the list.
    void setDirectory(TQdestinationList* directory);
    // The window takes the menu bar and shows it above the list; a previous one is hidden and
    // stays the window's.
    void setMenuBar(QMenuBar* menuBar);
    // Shows or hides the label "scanning".
    void setScanning(bool scanning);
    bool scanning() const;

    // The roster list "users": one row per user, column 0 the name, column 1 "available" or
    // "unavailable"; sorted by name, letter case ignored.
    QTreeWidget* users() const { return m_users; }

    // The program's side of setting a status; null (the start): statuses cannot be set yet. It
    // must outlive the window, or be detached first.
    void setContext(windowMainContext* context);
    // Stores name's status (and notes, when setNotes) dated now, logs it, refreshes the roster
    // and sends name's roster data to every available user. Needs a context.
    void sendStatus(const QString& name, const QString& status, const QString& notes,
                    bool setNotes);
    // Runs the Set Status dialog for name's user, then stores and sends what was changed.
    void showUpdateStatus(const QString& name);

    // Makes the administration window, shown and owned by the caller's choice of parent (empty:
    // the window cannot be opened). The window calls setWindowAdminState(false) when it closes.
    std::function<QWidget*()> makeWindowAdmin;
    // Opens the administration window (a new one, or the open one again) or closes it.
    void setWindowAdminState(bool open);
    QWidget* windowAdmin() const { return m_windowAdmin; }

    // The status button: its Action runs statusChosen with the chosen row's position.
    statusButton* status_bvl() const { return m_statusButton; }
    // The status area: a press runs statusAreaPressed.
    statusArea* status_pop() const { return m_statusArea; }
    std::function<void(qint32 position)> statusChosen;
    std::function<void()> statusAreaPressed;

    void destinationStatusChanged(const QString& name, const QString& status) override;
    void destinationStatusRefresh(TQdestinationList& list, const QString& name) override;

protected:
    // The window's visibility is the user's: shown, it comes back shown at the next start; closed,
    // it stays hidden. The program hiding it (at login, in the background) or ending records
    // nothing.
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void rememberVisibility(bool visible);
    void buildControls();
    void refill();
    void showOwnStatus();
    void addRow(const QString& name, bool available);
    void showAvailability(QTreeWidgetItem& row, bool available) const;
    QTreeWidgetItem* rowOf(const QString& name) const;

    std::shared_ptr<preferences> m_winStates;
    TQdestinationList* m_directory = nullptr;
    Registration m_registration;
    QTreeWidget* m_users = nullptr;
    QLabel* m_scanning = nullptr;
    statusButton* m_statusButton = nullptr;
    statusArea* m_statusArea = nullptr;
    windowMainContext* m_context = nullptr;
    QVBoxLayout* m_layout = nullptr;
    QPointer<QWidget> m_windowAdmin;
};

} // namespace pax
