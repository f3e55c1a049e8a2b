#pragma once

#include "controls/editFieldUndoableKeyChecker.h"
#include "ui/admin/windowIPscanning.h"

#include <QDialog>

#include <functional>
#include <memory>
#include <vector>

class QLabel;
class QPushButton;
class QTreeWidget;

namespace pax {

class IPscanRange;
class windowIPscanningList;

// What the scan list editor reaches outside itself; empty fields mean the system's own.
struct windowIPscanningListSeams {
    // Runs the shown dialog until OK or Cancel hides it; empty: QDialog::exec.
    std::function<void(windowIPscanningList&)> runModal;
    windowIPscanningSeams addressEditor;   // New and Edit open the address editor with these
    IPutilities::alertFunction showAlert;  // the refused Edit's caution; empty: SystemAlerts
    std::function<qint32()> listenPort;    // the "listenPort" setting, New's port
    std::function<QString()> localAddress; // the listening side's address ("" without one)
    beeper* refusalBeep = nullptr;         // the number fields' beep; null: the application's
};

// "TCP/IP Scanning Addresses": the modal editor of the scan range list and the scan's two
// limits. Each row holds its own range, so equal ranges stay apart and OK writes every row once,
// top down, in the order shown.
class windowIPscanningList : public QDialog {
public:
    static constexpr int kWidth = 472;
    static constexpr int kHeight = 273;
    // New's prefix while the local address is unknown or the loopback one.
    inline static const QString kFallbackPrefix = QStringLiteral("192.168.1.");

    explicit windowIPscanningList(windowIPscanningListSeams seams = {}, QWidget* parent = nullptr);

    // The editor that exists, or a new one made with seams (deleted once init has closed it).
    static windowIPscanningList& shared(windowIPscanningListSeams seams = {},
                                        QWidget* parent = nullptr);

    // Shows the ranges of listText (in text order; unreadable items left out) and the two
    // numbers, runs the dialog modally and closes it. True after OK, the three arguments then
    // rewritten from the dialog; false after Cancel, all three untouched.
    bool init(QString& listText, qint32& timeout, qint32& maxConnections);

    // init's first steps: the rows and the two fields show the values, nothing else happens.
    void showList(const QString& listText, qint32 timeout, qint32 maxConnections);

    // Edit, Delete: exactly while a row is selected; OK: exactly while both numbers are above 0.
    void buttonEnabled();
    // Opens the address editor on the row's range and shows the result in that row.
    void edit(qint32 row);
    void setRowValues(const IPscanRange& range, qint32 row);
    // prefix and start, then "-" and the end when the end differs.
    static QString makeAddress(const IPscanRange& range);

    void new_but_Action();
    void edit_but_Action();
    void delete_but_Action();
    void ranges_DoubleClick();
    void ranges_Change();
    void ranges_Open();
    void ok_but_Action();
    void cancel_but_Action();
    void maxConnections_Open();
    void timeout_Open();

    QPushButton& new_but() const { return *m_newButton; }
    QPushButton& edit_but() const { return *m_editButton; }
    QPushButton& delete_but() const { return *m_deleteButton; }
    QTreeWidget& ranges() const { return *m_ranges; }
    QPushButton& ok_but() const { return *m_okButton; }
    QPushButton& cancel_but() const { return *m_cancelButton; }
    editFieldUndoableKeyCheckerLine& maxConnections() const { return *m_maxConnections; }
    editFieldUndoableKeyCheckerLine& timeout() const { return *m_timeout; }

    // Escape acts as Cancel.
    void reject() override { cancel_but_Action(); }

private:
    void buildControls();
    void placeControls();
    void addRow(std::shared_ptr<IPscanRange> range);
    // -1 when no row shows the address text (compared without regard to case).
    qint32 rowShowing(const QString& address, qint32 except = -1) const;
    qint32 selectedRow() const;
    bool rowChecked(qint32 row) const;
    QString writtenList() const;
    bool editRange(IPscanRange& range);
    void alert(const QString& message, const QString& explanation);

    windowIPscanningListSeams m_seams;
    bool m_ok = false;
    std::vector<std::shared_ptr<IPscanRange>> m_rowRanges; // one per row, in row order

    QLabel* m_maxLabel = nullptr;
    editFieldUndoableKeyCheckerLine* m_maxConnections = nullptr;
    QLabel* m_timeoutLabel = nullptr;
    editFieldUndoableKeyCheckerLine* m_timeout = nullptr;
    QPushButton* m_newButton = nullptr;
    QPushButton* m_editButton = nullptr;
    QPushButton* m_deleteButton = nullptr;
    QTreeWidget* m_ranges = nullptr;
    QPushButton* m_cancelButton = nullptr;
    QPushButton* m_okButton = nullptr;
};

} // namespace pax
