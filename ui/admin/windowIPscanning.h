#pragma once

#include "controls/editFieldUndoableKeyChecker.h"
#include "ui/admin/IPutilities.h"

#include <QDialog>

#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace pax {

class IPscanRange;
class beeper;
class windowIPscanning;

// What the scan address editor reaches outside itself; empty fields mean the system's own.
struct windowIPscanningSeams {
    IPutilities::alertFunction showAlert; // the checks' caution alerts; empty: SystemAlerts
    // Runs the shown dialog until OK or Cancel hides it; empty: QDialog::exec.
    std::function<void(windowIPscanning&)> runModal;
    beeper* refusalBeep = nullptr; // the filtered fields' beep; null: the application's
};

// "TCP/IP Scanning Address": the modal editor of one scan range. init shows the range and
// writes the edited values into that same object only when the user leaves with OK, after the
// address, the range end and the port have passed their checks.
class windowIPscanning : public QDialog {
public:
    static constexpr int kWidth = 353;
    static constexpr int kHeight = 161;

    explicit windowIPscanning(windowIPscanningSeams seams = {}, QWidget* parent = nullptr);

    // The editor that exists, or a new one made with seams (deleted once init has closed it).
    static windowIPscanning& shared(windowIPscanningSeams seams = {}, QWidget* parent = nullptr);

    // Shows range, runs the dialog modally and closes it; true when left with OK, and only then
    // the range's fields are replaced.
    bool init(IPscanRange& range);

    // init's first steps: the controls show range, nothing else happens.
    void showRange(const IPscanRange& range);

    void ok_but_Action();
    void cancel_but_Action();
    void range_chk_Action();
    void address_txt_Open();
    void rangeEnd_txt_Open();
    void port_txt_Open();

    QCheckBox& Active_chk() const { return *m_active; }
    editFieldUndoableKeyCheckerLine& address_txt() const { return *m_address; }
    editFieldUndoableKeyCheckerLine& rangeEnd_txt() const { return *m_rangeEnd; }
    QCheckBox& range_chk() const { return *m_range; }
    QLineEdit& comment_txt() const { return *m_comment; }
    editFieldUndoableKeyCheckerLine& port_txt() const { return *m_port; }
    QPushButton& ok_but() const { return *m_okButton; }
    QPushButton& cancel_but() const { return *m_cancelButton; }

    // Escape and the window system's close act as Cancel.
    void reject() override { cancel_but_Action(); }

protected:
private:
    void buildControls();
    void placeControls();
    void store(IPscanRange& range) const;
    // The check's alert has been shown: the field at fault gets the focus, its text selected.
    static void refuse(editFieldUndoableKeyCheckerLine& field);

    windowIPscanningSeams m_seams;
    bool m_ok = false;
    qint32 m_iPstart = 0;
    QString m_prefix;

    QCheckBox* m_active = nullptr;
    QLabel* m_addressLabel = nullptr;
    editFieldUndoableKeyCheckerLine* m_address = nullptr;
    QLabel* m_dash = nullptr;
    editFieldUndoableKeyCheckerLine* m_rangeEnd = nullptr;
    QCheckBox* m_range = nullptr;
    QLabel* m_commentLabel = nullptr;
    QLineEdit* m_comment = nullptr;
    QLabel* m_portLabel = nullptr;
    editFieldUndoableKeyCheckerLine* m_port = nullptr;
    QPushButton* m_cancelButton = nullptr;
    QPushButton* m_okButton = nullptr;
};

} // namespace pax
