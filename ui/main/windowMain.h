#pragma once

#include "controls/menuCommandTarget.h"
#include "settings/widgets/winStateWindow.h"
#include "ui/main/rosterCountLine.h"
#include "ui/main/rosterListLayout.h"
#include "ui/main/rosterRowColours.h"

#include <QPointer>

#include <functional>
#include <memory>

class QFileDialog;
class QLabel;
class QMenuBar;
class QVBoxLayout;

namespace pax {

class hash;
class HVdestsListBoxHandler;
class lbKnownCell;
class preferences;
class rosterRowDelegate;
class statusArea;
class statusButton;
class TextAttributes;
class TQdestinationList;
class windowMainContext;

// The main roster window: one row per user of the directory (status, name, notes, date of the
// last change), kept in step by its roster controller, the count line under the list, the label
// "scanning" while a network scan runs and the own-status button. Its place, size, visibility and
// list layout are kept in the window states under "kelvane". Its close box hides the program
// rather than closing it, except while the program quits. It answers the Tools menu's items
// while it is the active window. The directory must outlive the window, or be detached first.
class windowMain : public winStateWindow,
                   public mainStateWindow,
                   public rosterCountLine,
                   public menuCommandTarget {
public:
    static inline const QString stateName = QStringLiteral("kelvane");
    static constexpr int kColumnStatus = 0;
    static constexpr int kColumnName = 1;
    static constexpr int kColumnNotes = 2;
    static constexpr int kColumnDate = 3;

    // Not shown: a restored state shows it when it was visible; the owner shows it otherwise.
    windowMain(std::shared_ptr<preferences> winStates, TQdestinationList* directory,
               std::shared_ptr<const screenSet> screens = nullptr, QWidget* parent = nullptr);
    ~windowMain() override;

    // Follows another directory (null: none, and no rows), refilling the list.
    void setDirectory(TQdestinationList* directory);
    // The status choices whose colours the Status cells take (null: none). Must outlive the
    // window, or be replaced first.
    void setStatusChoices(const hash* statusList);
    // The window takes the menu bar and shows it above the list; a previous one is hidden and
    // stays the window's.
    void setMenuBar(QMenuBar* menuBar);
    // Shows or hides the label "scanning".
    void setScanning(bool scanning);
    bool scanning() const;

    // The roster list "users"; its columns are kColumnStatus to kColumnDate.
    lbKnownCell* users() const { return m_users; }
    // The list's controller; null while no directory is followed.
    HVdestsListBoxHandler* destsHandler() const { return m_destsHandler.get(); }
    // The count line under the list.
    QLabel* status_txt() const { return m_statusText; }

    // The program's side (null at the start: statuses cannot be set yet). It must outlive the
    // window, or be detached first.
    void setContext(windowMainContext* context);
    // Stores name's status (and notes, when setNotes) dated now, logs it and sends name's roster
    // data to every available user (changeStatusOf); the row follows as the directory tells the
    // controller. Needs a context.
    void sendStatus(const QString& name, const QString& status, const QString& notes,
                    bool setNotes);
    // Runs the Set Status dialog for name's user, then stores and sends what was changed.
    void showUpdateStatus(const QString& name);
    // Writes the roster as shown to a tab-separated file the user names in a save dialog.
    void doExport();
    // Answers the export's save dialog in tests (empty: the dialog runs modally).
    std::function<void(QFileDialog&)> saveDialogSeam;

    // Makes the administration window, shown and owned by the caller's choice of parent (empty:
    // the window cannot be opened). The window calls setWindowAdminState(false) when it closes.
    std::function<QWidget*()> makeWindowAdmin;
    // Opens the administration window (a new one, or the open one again) or closes it.
    void setWindowAdminState(bool open);
    QWidget* windowAdmin() const { return m_windowAdmin; }
    // Starts a network scan unless one runs.
    void cmdScanNetwork();

    // The list's text style (font, size, bold, italic, underline; not its colour), kept; null
    // applies the kept one again, or nothing when none is kept.
    void setUserListTextAttributes(std::shared_ptr<const TextAttributes> style);
    // The rows' text colours without status colouring; the list is redrawn.
    void setOnLineUsersColor(const QColor& colour);
    void setOffLineUsersColor(const QColor& colour);
    // Rows coloured by their status choice or by availability; the list is redrawn.
    void setUseStatusColoring(bool on);
    const rosterRowColours& rowColours() const { return m_colours; }
    // How wide a cell of column must be to show text whole at the list's font.
    int cellWidth(int column, const QString& text) const;
    // Records the list's layout (widths, sort column and direction) into the window's state,
    // without saving it: the program saves the states once at quit.
    void recordListLayout();

    // The Set Status dialog for the selected row's user; nothing without a selection.
    void users_DoubleClick();
    // The help tag over the list: the notes of the Notes cell under the mouse, else empty.
    void users_MouseOverCell(int row, int column);
    void users_MouseExit();
    // The help tag as plain text (the list's tooltip holds it escaped).
    const QString& helpTag() const { return m_helpTag; }

    // The status button: its Action runs statusChosen with the chosen row's position.
    statusButton* status_bvl() const { return m_statusButton; }
    // The status area (hidden): a press runs statusAreaPressed.
    statusArea* status_pop() const { return m_statusArea; }
    std::function<void(qint32 position)> statusChosen;
    std::function<void()> statusAreaPressed;

    // The controller's: a row's availability, a whole refill (at the next turn of the loop).
    void destinationStatusChanged(const QString& name, const QString& status);
    void destinationStatusRefresh(TQdestinationList& list, const QString& name);

    // rosterCountLine
    void setStatusText(const QString& text) override;
    void statusSetMenusChecked() override;
    // menuCommandTarget: the Tools items.
    void enableMenuItems(menuItemEnabler& items) override;
    bool menuItemAction(const QString& itemName) override;

    // mainStateWindow, as winStateWindow answers it.
    QRect windowGeometry() const override { return winStateWindow::windowGeometry(); }
    QSize windowMinimumSize() const override { return winStateWindow::windowMinimumSize(); }
    bool windowVisible() const override { return winStateWindow::windowVisible(); }
    void moveWindow(qint32 top, qint32 left) override { winStateWindow::moveWindow(top, left); }
    void resizeWindow(qint32 height, qint32 width) override {
        winStateWindow::resizeWindow(height, width);
    }
    void showWindow(bool visible) override { winStateWindow::showWindow(visible); }
    rosterListLayout& usersLayout() override { return *m_usersLayout; }
    const rosterListLayout& usersLayout() const override { return *m_usersLayout; }

protected:
    void makeNewWindowState() override;
    // Shown, the window comes back shown at the next start. The program hiding it (the close
    // box, at login) or ending records nothing.
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    void buildList();
    QLayout* buildBottomLine();
    void fitColumnsToFont();
    void keepHeadingsWhole();
    int headingWidth(int column);
    int designedWidth() const;
    void makeController();
    void showOwnStatus();
    void hideApplication();
    bool quitting() const;
    void hideOnCommandH(const QKeyEvent& key);
    QStringList exportLines() const;
    QString proposedExportName() const;
    void writeExport(const QString& path, const QStringList& lines);

    std::shared_ptr<preferences> m_winStates;
    TQdestinationList* m_directory = nullptr;
    const hash* m_statusList = nullptr;
    std::unique_ptr<HVdestsListBoxHandler> m_destsHandler;
    lbKnownCell* m_users = nullptr;
    std::unique_ptr<tableListLayout> m_usersLayout;
    rosterRowColours m_colours;
    rosterRowDelegate* m_delegate = nullptr;
    // The columns have the widths measured for the font, not widths a user or a state gave.
    bool m_designedColumns = false;
    bool m_fittingColumns = false;
    std::shared_ptr<const TextAttributes> m_myUserListTextAttributes;
    QLabel* m_statusText = nullptr;
    QLabel* m_scanning = nullptr;
    statusButton* m_statusButton = nullptr;
    statusArea* m_statusArea = nullptr;
    windowMainContext* m_context = nullptr;
    QVBoxLayout* m_layout = nullptr;
    QPointer<QWidget> m_windowAdmin;
    bool m_closingAdmin = false;
    int m_curMouseRow = 0;
    int m_curMouseCol = 0;
    QString m_helpTag;
};

} // namespace pax
