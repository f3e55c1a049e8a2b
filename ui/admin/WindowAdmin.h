#pragma once

#include "controls/editFieldUndoableKeyChecker.h"
#include "core/list.h"

#include <QStringList>
#include <QWidget>

#include <memory>

class QButtonGroup;
class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;

namespace pax {

class destsListBox;
class TQdestsListBoxHandler;
class windowAdminContext;

// "Administrative Functions": sends one settings set of the local copy to the chosen users, or
// renames one user who is on, everywhere. It changes nothing locally but its own controls: every
// effect goes through the context's sends. The list follows the directory while it is open.
class WindowAdmin : public QWidget {
public:
    static constexpr int kWidth = 605;
    static constexpr int kHeight = 265;
    static constexpr int kMaxHeight = 1000;
    static inline const QString kOffOnly =
        QStringLiteral("You may only change the name of users who are currently on.");

    // Built, filled from the directory and set up as opened; not shown. The context must
    // outlive the window.
    explicit WindowAdmin(windowAdminContext& context, QWidget* parent = nullptr);
    ~WindowAdmin() override;

    void settingsChoice_pop_Change();
    void transmit_but_Action();
    void clear_but_Action();
    void newName_txt_Open();
    void Event_Open();
    // Stops following the directory and, unless the program quits, lets the main window forget
    // the window.
    void Event_Close();
    // Control+Shift+"t" (either case, or the character 20 it types) shows the Scan Timer window
    // and is consumed (true); every other key takes its normal course (false).
    bool Event_KeyDown(const QString& key, Qt::KeyboardModifiers modifiers);

    // Rebuilt from initialValueList; with the heading it is chosen, without it no row is.
    void setPopUp(bool includeHeading);
    // The Add to / Replace pair for a chosen set; any other text leaves it alone.
    void setAddReplace(const QString& choice);
    // Applies the mode of the radio buttons, every row deselected.
    void setSelectionThingers();
    // Transmit and Clear from the mode, the set and the selection; in rename mode an off user's
    // row is refused with a note and deselected. Not entered again while its note is open.
    void enableButtons();
    // The selected rows' names, top to bottom.
    list getCurrentDestsSelectionAsList() const;

    const QStringList& initialValueList() const { return m_initialValueList; }
    TQdestsListBoxHandler* destsHandler() const { return m_destsHandler.get(); }
    destsListBox& dests_lb() const { return *m_dests; }
    QRadioButton& settings_rdb() const { return *m_settings; }
    QComboBox& settingsChoice_pop() const { return *m_settingsChoice; }
    QRadioButton& add_rdb() const { return *m_add; }
    QRadioButton& replace_rdb() const { return *m_replace; }
    QRadioButton& name_rdb() const { return *m_name; }
    QLabel& newName_lbl() const { return *m_newNameLabel; }
    editFieldUndoableKeyCheckerLine& newName_txt() const { return *m_newName; }
    QPushButton& clear_but() const { return *m_clear; }
    QPushButton& transmit_but() const { return *m_transmit; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    void buildRadioButtons();
    void placeControls();
    bool settingsMode() const;
    bool setChosen() const;
    qint32 selectedCount() const;
    // Deselects the selected rows of users who are off, each with its note. False when the
    // window went during a note.
    bool refuseOffUsers();
    void transmitSettings(const list& recipients);
    void transmitName();
    void renameRow(const QString& oldName, const QString& newName);

    windowAdminContext& m_context;
    QStringList m_initialValueList;
    std::unique_ptr<TQdestsListBoxHandler> m_destsHandler;
    bool m_inEnableButtons = false;
    bool m_closed = false;

    destsListBox* m_dests = nullptr;
    QRadioButton* m_settings = nullptr;
    QComboBox* m_settingsChoice = nullptr;
    QRadioButton* m_add = nullptr;
    QRadioButton* m_replace = nullptr;
    QRadioButton* m_name = nullptr;
    QButtonGroup* m_modes = nullptr;
    QButtonGroup* m_addReplace = nullptr;
    QLabel* m_newNameLabel = nullptr;
    editFieldUndoableKeyCheckerLine* m_newName = nullptr;
    QPushButton* m_clear = nullptr;
    QPushButton* m_transmit = nullptr;
};

} // namespace pax
