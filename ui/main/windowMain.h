#pragma once

#include "core/Registration.h"
#include "node/TQdestinationStatusClient.h"
#include "settings/widgets/winStateWindow.h"

#include <memory>

class QLabel;
class QMenuBar;
class QTreeWidget;
class QTreeWidgetItem;
class QVBoxLayout;

namespace pax {

class preferences;
class TQdestinationList;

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
    void addRow(const QString& name, bool available);
    void showAvailability(QTreeWidgetItem& row, bool available) const;
    QTreeWidgetItem* rowOf(const QString& name) const;

    std::shared_ptr<preferences> m_winStates;
    TQdestinationList* m_directory = nullptr;
    Registration m_registration;
    QTreeWidget* m_users = nullptr;
    QLabel* m_scanning = nullptr;
    QVBoxLayout* m_layout = nullptr;
};

} // namespace pax
