/*
 * Edits the stored list of scan ranges together with the connection timeout and the maximum number
 * of connections. showList turns the stored text into range objects with one tree row each;
 * m_rowRanges holds them in row order, so adding or deleting must change both. New and Edit pass a
 * range to a windowIPscanning dialog, and the text from makeAddress decides whether two rows are
 * the same. The check box holds the current active state until edit or writtenList copies it into
 * the range. init replaces its arguments only when OK has set m_ok.
 */
#include "ui/admin/windowIPscanningList.h"

#include "controls/SystemAlerts.h"
#include "controls/modalRun.h"
#include "controls/systemFont.h"
#include "core/reportFailures.h"
#include "core/stringUtilities.h"
#include "settings/IPscanRange.h"
#include "settings/scanRangeStuff.h"

#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QTreeWidget>

namespace pax {

namespace {

// The one list editor that exists; init forgets it when it closes it.
QPointer<windowIPscanningList>& sharedList() {
    static QPointer<windowIPscanningList> editor;
    return editor;
}

QLabel* rightAligned(const QString& text, QWidget* parent) {
    auto* made = new QLabel(text, parent);
    made->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return made;
}

QPushButton* button(const QString& caption, QWidget* parent) {
    return new QPushButton(caption, parent);
}

// New starts from .1 of the local network: the local address without its last number.
QString newRangePrefix(const QString& localAddress) {
    // An empty or loopback address says nothing about the local network, so the fixed prefix is
    // used.
    if (localAddress.isEmpty() || localAddress == QStringLiteral("127.0.0.1")) {
        return windowIPscanningList::kFallbackPrefix;
    }
    static const QRegularExpression lastNumber(QStringLiteral("^(.*\\.).*$"));
    QString prefix = localAddress;
    return prefix.replace(lastNumber, QStringLiteral("\\1"));
}

} // namespace

windowIPscanningList::windowIPscanningList(windowIPscanningListSeams seams, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      m_seams(std::move(seams)) {
    setWindowTitle(QStringLiteral("TCP/IP Scanning Addresses"));
    setModal(true);
    setFixedSize(kWidth, kHeight);
    setFont(systemFontAt(12));
    buildControls();
    placeControls();
    ranges_Open();
    maxConnections_Open();
    timeout_Open();
}

// Later calls get the same dialog until init closes it; their seams and parent are then unused.
windowIPscanningList& windowIPscanningList::shared(windowIPscanningListSeams seams,
                                                   QWidget* parent) {
    QPointer<windowIPscanningList>& existing = sharedList();
    if (existing.isNull()) {
        existing = new windowIPscanningList(std::move(seams), parent);
    }
    return *existing;
}

void windowIPscanningList::buildControls() {
    m_maxLabel = rightAligned(QStringLiteral("Maximum Simultaneous Connections:"), this);
    m_maxConnections = new editFieldUndoableKeyCheckerLine(this);
    m_timeoutLabel = rightAligned(QStringLiteral("Connection Timeout (seconds):"), this);
    m_timeout = new editFieldUndoableKeyCheckerLine(this);
    m_newButton = button(QStringLiteral("New"), this);
    m_editButton = button(QStringLiteral("Edit"), this);
    m_deleteButton = button(QStringLiteral("Delete"), this);
    m_ranges = new QTreeWidget(this);
    m_cancelButton = button(QStringLiteral("Cancel"), this);
    m_okButton = button(QStringLiteral("OK"), this);
    m_okButton->setDefault(true);
    for (auto* field : {m_maxConnections, m_timeout}) {
        field->setFont(systemFontAt(11));
        if (m_seams.refusalBeep) {
            field->setBeeper(*m_seams.refusalBeep);
        }
        connect(field, &QLineEdit::textChanged, this, &windowIPscanningList::buttonEnabled);
    }
    connect(m_newButton, &QPushButton::clicked, this, &windowIPscanningList::new_but_Action);
    connect(m_editButton, &QPushButton::clicked, this, &windowIPscanningList::edit_but_Action);
    connect(m_deleteButton, &QPushButton::clicked, this, &windowIPscanningList::delete_but_Action);
    connect(m_okButton, &QPushButton::clicked, this, &windowIPscanningList::ok_but_Action);
    connect(m_cancelButton, &QPushButton::clicked, this, &windowIPscanningList::cancel_but_Action);
    connect(m_ranges, &QTreeWidget::itemSelectionChanged, this,
            &windowIPscanningList::ranges_Change);
    connect(m_ranges, &QTreeWidget::itemDoubleClicked, this,
            &windowIPscanningList::ranges_DoubleClick);
}

void windowIPscanningList::placeControls() {
    m_maxLabel->setGeometry(150, 14, 242, 22);
    m_maxConnections->setGeometry(398, 14, 50, 22);
    m_timeoutLabel->setGeometry(150, 44, 242, 22);
    m_timeout->setGeometry(398, 44, 50, 22);
    m_newButton->setGeometry(20, 76, 69, 20);
    m_editButton->setGeometry(99, 76, 69, 20);
    m_deleteButton->setGeometry(178, 76, 69, 20);
    m_ranges->setGeometry(20, 106, 432, 117);
    m_cancelButton->setGeometry(304, 237, 69, 20);
    m_okButton->setGeometry(383, 237, 69, 20);
    setTabOrder(m_newButton, m_editButton);
    setTabOrder(m_editButton, m_deleteButton);
    setTabOrder(m_deleteButton, m_ranges);
    setTabOrder(m_ranges, m_okButton);
    setTabOrder(m_okButton, m_cancelButton);
    setTabOrder(m_cancelButton, m_maxConnections);
    setTabOrder(m_maxConnections, m_timeout);
}

void windowIPscanningList::ranges_Open() {
    m_ranges->setColumnCount(2);
    m_ranges->setHeaderLabels({QStringLiteral("IP Address"), QStringLiteral("Comments")});
    m_ranges->setRootIsDecorated(false);
    // selectedRow relies on this: at most one item is selected.
    m_ranges->setSelectionMode(QAbstractItemView::SingleSelection);
    m_ranges->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_ranges->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Rows must keep their order, since a row's index is also the index of its range in
    // m_rowRanges.
    m_ranges->setDragEnabled(false);
    m_ranges->setExpandsOnDoubleClick(false);
    m_ranges->header()->setSectionsMovable(false);
    m_ranges->header()->setSectionResizeMode(0, QHeaderView::Fixed);
    m_ranges->header()->setStretchLastSection(true);
    m_ranges->setColumnWidth(0, 140);
}

void windowIPscanningList::maxConnections_Open() {
    m_maxConnections->init(false, QStringLiteral("0123456789"));
}

void windowIPscanningList::timeout_Open() {
    m_timeout->init(false, QStringLiteral("0123456789"));
}

bool windowIPscanningList::init(QString& listText, qint32& timeout, qint32& maxConnections) {
    return reportFailures(QStringLiteral("IPscanningList:init"), false, [&] {
        showList(listText, timeout, maxConnections);
        runModal(*this, m_seams.runModal);
        if (m_ok) {
            listText = writtenList();
            timeout = IPutilities::decimalValue(m_timeout->text());
            maxConnections = IPutilities::decimalValue(m_maxConnections->text());
        }
        // The shared editor goes once its answer is read: deleted on close, a real modal run
        // would take it away before that.
        const bool wasShared = sharedList() == this;
        // Cleared before deleteLater, which takes effect only from the event loop; a call of
        // shared in between must not get the closing dialog.
        if (wasShared) {
            sharedList().clear();
        }
        const bool ok = m_ok;
        close();
        if (wasShared) {
            deleteLater();
        }
        return ok;
    });
}

void windowIPscanningList::showList(const QString& listText, qint32 timeout,
                                    qint32 maxConnections) {
    m_timeout->setText(stringUtilities::integerToString(timeout));
    m_maxConnections->setText(stringUtilities::integerToString(maxConnections));
    m_ranges->clear();
    m_rowRanges.clear();
    const auto read = scanRangeStuff::getIPscanningRanges(listText);
    // A null result gives no rows. An entry that is not an IPscanRange gets none either, and so is
    // left out of what writtenList returns.
    for (qsizetype i = 0; read && i < read->len(); ++i) {
        if (auto range = read->get(i).objectAs<IPscanRange>()) {
            addRow(std::move(range));
        }
    }
    // Setting a field to the text it already had sends no textChanged, so the buttons are updated
    // here in any case.
    buttonEnabled();
}

void windowIPscanningList::addRow(std::shared_ptr<IPscanRange> range) {
    // The constructor appends the item to the tree. Item and range must both be in place before
    // setRowValues looks the item up by index: with two rows present, the new one is row 2.
    auto* item = new QTreeWidgetItem(m_ranges);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    m_rowRanges.push_back(std::move(range));
    const auto row = qint32(m_rowRanges.size() - 1);
    setRowValues(*m_rowRanges.back(), row);
}

// Const for the dialog, yet it updates the ranges: ticking a box changes only the tree item, so
// active is taken from there before the range is written. No rows give an empty text.
QString windowIPscanningList::writtenList() const {
    QStringList written;
    for (qint32 row = 0; row < qint32(m_rowRanges.size()); ++row) {
        IPscanRange& range = *m_rowRanges[size_t(row)];
        range.active = rowChecked(row);
        written.append(range.serialize());
    }
    return written.join(scanRangeStuff::kRangeSeparator);
}

void windowIPscanningList::buttonEnabled() {
    reportFailures(QStringLiteral("buttonEnabled"), [&] {
        const bool selected = selectedRow() >= 0;
        m_deleteButton->setEnabled(selected);
        m_editButton->setEnabled(selected);
        // ok_but_Action checks nothing itself; this condition keeps a 0 in either field from being
        // accepted.
        m_okButton->setEnabled(IPutilities::decimalValue(m_timeout->text()) > 0 &&
                               IPutilities::decimalValue(m_maxConnections->text()) > 0);
    });
}

void windowIPscanningList::edit(qint32 row) {
    reportFailures(QStringLiteral("edit"), [&] {
        if (row < 0 || row >= qint32(m_rowRanges.size())) {
            return;
        }
        IPscanRange& range = *m_rowRanges[size_t(row)];
        // The box may have been ticked since the range was last filled; without this the editor
        // would show the old state, and setRowValues would put it back.
        range.active = rowChecked(row);
        // editRange writes into this same object, so the old values must be copied first.
        const IPscanRange before = range;
        if (!editRange(range)) {
            return;
        }
        // A row may not take another row's address text (equal rows from the stored list may
        // keep theirs), so that each address text the user makes names one row.
        const QString address = makeAddress(range);
        if (address.compare(makeAddress(before), Qt::CaseInsensitive) != 0 &&
            rowShowing(address, row) >= 0) {
            alert(QStringLiteral("The address %1 is already in the list.").arg(address),
                  QStringLiteral("Edit that row instead, or choose another address."));
            // Puts back all fields, so a port or comment changed in the same edit is dropped too.
            range = before;
        }
        setRowValues(range, row);
    });
}

void windowIPscanningList::setRowValues(const IPscanRange& range, qint32 row) {
    reportFailures(QStringLiteral("setRowValues"), [&] {
        QTreeWidgetItem* item = m_ranges->topLevelItem(row);
        item->setCheckState(0, range.active ? Qt::Checked : Qt::Unchecked);
        item->setText(0, makeAddress(range));
        item->setText(1, range.userComment);
    });
}

QString windowIPscanningList::makeAddress(const IPscanRange& range) {
    return reportFailures(QStringLiteral("makeAddress"), QString(), [&] {
        using stringUtilities::integerToString;
        QString address = range.prefix + integerToString(range.ipstart);
        if (range.ipend != range.ipstart) {
            address += u'-' + integerToString(range.ipend);
        }
        return address;
    });
}

void windowIPscanningList::new_but_Action() {
    auto range = std::make_shared<IPscanRange>();
    range->port = m_seams.listenPort ? m_seams.listenPort() : 0;
    range->active = true;
    range->prefix = newRangePrefix(m_seams.localAddress ? m_seams.localAddress() : QString());
    range->ipstart = 1;
    range->ipend = 1;
    if (!editRange(*range)) {
        return;
    }
    const qint32 row = rowShowing(makeAddress(*range));
    if (row < 0) {
        addRow(std::move(range));
        return;
    }
    // A new range with an address already listed takes over that row, with its own port, comment
    // and box, where edit would refuse it.
    m_rowRanges[size_t(row)] = range;
    setRowValues(*range, row);
}

void windowIPscanningList::edit_but_Action() {
    edit(selectedRow());
}

void windowIPscanningList::ranges_DoubleClick() {
    edit(selectedRow());
}

void windowIPscanningList::delete_but_Action() {
    const qint32 row = selectedRow();
    if (row < 0) {
        return;
    }
    m_rowRanges.erase(m_rowRanges.begin() + row);
    delete m_ranges->takeTopLevelItem(row);
    // Removing the selected row can make the view select a neighbour; clearing that keeps a second
    // press of Delete from removing a row the user did not choose.
    m_ranges->clearSelection();
    buttonEnabled();
}

void windowIPscanningList::ranges_Change() {
    buttonEnabled();
}

void windowIPscanningList::ok_but_Action() {
    // init reads this once done has ended the modal run, so it is set first.
    m_ok = true;
    done(Accepted);
}

void windowIPscanningList::cancel_but_Action() {
    done(Rejected);
}

// Finds the first row with this text, or gives -1. edit passes its own row as except, so a row is
// not reported as its own duplicate.
qint32 windowIPscanningList::rowShowing(const QString& address, qint32 except) const {
    for (qint32 row = 0; row < m_ranges->topLevelItemCount(); ++row) {
        if (row != except &&
            m_ranges->topLevelItem(row)->text(0).compare(address, Qt::CaseInsensitive) == 0) {
            return row;
        }
    }
    return -1;
}

qint32 windowIPscanningList::selectedRow() const {
    const auto selected = m_ranges->selectedItems();
    return selected.isEmpty() ? -1 : m_ranges->indexOfTopLevelItem(selected.front());
}

bool windowIPscanningList::rowChecked(qint32 row) const {
    return m_ranges->topLevelItem(row)->checkState(0) == Qt::Checked;
}

bool windowIPscanningList::editRange(IPscanRange& range) {
    // Made on the stack rather than by shared: init finds that it is not the shared editor and so
    // does not call deleteLater on it. Each edit thus starts with a fresh editor whose m_ok is
    // false.
    windowIPscanning editor(m_seams.addressEditor, this);
    return editor.init(range);
}

void windowIPscanningList::alert(const QString& message, const QString& explanation) {
    if (m_seams.showAlert) {
        m_seams.showAlert(SystemAlerts::kCaution, message, explanation);
    } else {
        SystemAlerts::SystemAlert(SystemAlerts::kCaution, message, explanation);
    }
}

} // namespace pax
