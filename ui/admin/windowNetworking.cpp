/*
 * Shows the network settings in a fixed-size window and gathers the user's edits in m_changes,
 * which reaches the stored settings in one call when OK finds the port acceptable. Opening and
 * Factory Defaults share one path: setup fills the controls from a table while m_inSetup keeps the
 * resulting change signals from being recorded as edits. Afterwards each handler writes its
 * control's value under its settings key. The scan list, timeout and connection limit have no
 * control here, so they live in three member copies that a separate modal editor changes together.
 */
#include "ui/admin/windowNetworking.h"

#include "controls/systemFont.h"
#include "controls/windowKeys.h"
#include "core/Variant.h"
#include "core/list.h"
#include "node/TQdestination.h"
#include "node/TQdestinationList.h"
#include "settings/VKnetworking.h"
#include "ui/admin/IPutilities.h"
#include "ui/admin/windowIPscanningList.h"
#include "ui/admin/windowNetworkingContext.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

namespace pax {

namespace {

// These keys serve both directions: setup reads the table with them and the handlers write
// m_changes with them. A key that differed between the two would show one setting and change
// another.
const QString kListenPort = QStringLiteral("listenPort");
const QString kUseUDP = QStringLiteral("useUDPscan");
const QString kScanningActive = QStringLiteral("IPscanningActive");
const QString kRangeList = QStringLiteral("IPscanningRangeList");
const QString kTimeout = QStringLiteral("IPscanningTimeout");
const QString kMaxConnections = QStringLiteral("IPscanningMaxConnections");
const QString kBonjour = QStringLiteral("useRendezvous");
const QString kServer = QStringLiteral("server");
const QString kDirectToServer = QStringLiteral("directToServer");

// In a Qt dialog an auto-default button takes over the Enter key when it gets the focus; switching
// that off leaves OK as the one default button.
QPushButton* button(const QString& caption, QWidget* parent) {
    auto* made = new QPushButton(caption, parent);
    made->setAutoDefault(false);
    return made;
}

} // namespace

// The order matters. The controls must exist before they are placed and connected, and the
// connections must stand before Event_Open, because setup relies on the toggled signals. The key
// filter of the port field is likewise in place before the field gets its first text.
windowNetworking::windowNetworking(windowNetworkingContext& context, QWidget* parent)
    : winStateWindow(context.screens(), parent), m_context(context) {
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint);
    setWindowTitle(QStringLiteral("Networking"));
    setFixedSize(kWidth, kHeight);
    setFont(systemFontAt(12));
    buildControls();
    placeControls();
    connectControls();
    listenPort_txt_Open();
    Bonjour_chk_Open();
    Event_Open();
    // Set before initializeWinState runs, as the size of this window is fixed above and not
    // something to take from a stored state.
    ignoreSize = true;
    initializeWinState(m_context.winStates(), QStringLiteral("networking"));
}

// While the held window is visible, the same object comes back with its unsaved edits. Otherwise
// holder is pointed at a new window, filled from the stored settings, and a hidden predecessor is
// no longer reachable through it. Since the window deletes itself on closing, callers should keep
// the QPointer rather than the returned reference.
windowNetworking& windowNetworking::shared(QPointer<windowNetworking>& holder,
                                           windowNetworkingContext& context) {
    // A closed window is on its way out even before its deletion.
    if (holder.isNull() || holder->isHidden()) {
        holder = new windowNetworking(context);
        holder->setAttribute(Qt::WA_DeleteOnClose);
    }
    holder->show();
    holder->raise();
    holder->activateWindow();
    return *holder;
}

void windowNetworking::buildControls() {
    m_portLabel = new QLabel(QStringLiteral("Listen for connections on port:"), this);
    m_portLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_listenPort = new editFieldUndoableKeyCheckerLine(this);
    m_listenPort->setBeeper(m_context.keyBeeper());
    m_group = new QGroupBox(QStringLiteral("Search for users with:"), this);
    m_useUDPscanning = new QCheckBox(QStringLiteral("UDP broadcast on the local subnet"), m_group);
    m_useIPscanning = new QCheckBox(QStringLiteral("TCP/IP scanning"), m_group);
    m_editScanList = button(QStringLiteral("Edit Scan List..."), m_group);
    m_bonjour = new QCheckBox(QStringLiteral("Bonjour"), m_group);
    m_server = new QCheckBox(QStringLiteral("Volunteer this computer as a server"), this);
    m_directToServer = new QCheckBox(QStringLiteral("Send all updates directly to server"), this);
    m_factory = button(QStringLiteral("Factory Defaults"), this);
    m_cancel = button(QStringLiteral("Cancel"), this);
    m_ok = button(QStringLiteral("OK"), this);
    m_ok->setDefault(true);
}

// Positions are absolute and fit kWidth and kHeight: OK ends at 248 + 74 = 322, which leaves a
// margin of 10 in a width of 332. The boxes for the search methods and the scan list button are
// children of the group, so their coordinates count from its corner; the button at 176 stands at
// 186 in the window.
void windowNetworking::placeControls() {
    m_portLabel->setGeometry(10, 14, 200, 22);
    m_listenPort->setGeometry(216, 14, 70, 22);
    m_group->setGeometry(10, 46, 312, 108);
    m_useUDPscanning->setGeometry(12, 24, 290, 20);
    m_useIPscanning->setGeometry(12, 50, 150, 20);
    m_editScanList->setGeometry(176, 48, 124, 24);
    m_bonjour->setGeometry(12, 78, 150, 20);
    m_server->setGeometry(22, 162, 300, 20);
    m_directToServer->setGeometry(22, 186, 300, 20);
    m_factory->setGeometry(10, 214, 124, 24);
    m_cancel->setGeometry(166, 214, 74, 24);
    m_ok->setGeometry(248, 214, 74, 24);
    // Each call puts its second control right after its first, so the calls must follow the chain
    // from top to bottom.
    setTabOrder(m_listenPort, m_useUDPscanning);
    setTabOrder(m_useUDPscanning, m_useIPscanning);
    setTabOrder(m_useIPscanning, m_editScanList);
    setTabOrder(m_editScanList, m_bonjour);
    setTabOrder(m_bonjour, m_server);
    setTabOrder(m_server, m_directToServer);
    setTabOrder(m_directToServer, m_factory);
    setTabOrder(m_factory, m_cancel);
    setTabOrder(m_cancel, m_ok);
}

// A box's handler runs on every change of its value, also one setup makes, as the enabling
// rules need; the handlers themselves keep setup's changes out of the working copy.
void windowNetworking::connectControls() {
    connect(m_listenPort, &QLineEdit::textChanged, this,
            &windowNetworking::listenPort_txt_TextChange);
    connect(m_useUDPscanning, &QCheckBox::toggled, this,
            &windowNetworking::useUDPscanning_chk_Action);
    connect(m_useIPscanning, &QCheckBox::toggled, this,
            &windowNetworking::useIPscanning_chk_Action);
    connect(m_editScanList, &QPushButton::clicked, this,
            &windowNetworking::editScanList_but_Action);
    connect(m_bonjour, &QCheckBox::toggled, this, &windowNetworking::Bonjour_chk_Action);
    connect(m_server, &QCheckBox::toggled, this, &windowNetworking::server_chk_Action);
    connect(m_directToServer, &QCheckBox::toggled, this,
            &windowNetworking::directToServer_chk_Action);
    connect(m_factory, &QPushButton::clicked, this, &windowNetworking::factory_but_Action);
    connect(m_cancel, &QPushButton::clicked, this, &windowNetworking::cancel_but_Action);
    connect(m_ok, &QPushButton::clicked, this, &windowNetworking::ok_but_Action);
    pressButtonsOnKeys(*this, m_ok, m_cancel);
}

void windowNetworking::Event_Open() {
    // Cleared first, so a refill from the stored settings starts without leftover edits.
    m_changes.clear();
    setup(m_context.networking());
}

// The table may be m_changes itself, as after Factory Defaults. That works because m_inSetup
// blocks recording, so the table is not altered while it is being read.
void windowNetworking::setup(const hash& table) {
    m_inSetup = true;
    // Format 'f' without decimals writes plain digits. The default format would turn 1234567 into
    // "1.23457e+06", which the digits-only field could not hold as typed input.
    m_listenPort->setText(QString::number(table.get(kListenPort).toNumber(), 'f', 0));
    // The whole number starts out selected, so typing replaces it.
    m_listenPort->setSelection(0, int(m_listenPort->text().length()));
    m_server->setChecked(false);
    // A node already set as server keeps its box enabled whatever the directory says, so the role
    // can be given up. Only when the setting is off can another server in the subnet grey the box
    // out.
    if (table.get(kServer).toBoolean()) {
        m_server->setEnabled(true);
        m_server->setChecked(true);
    } else {
        m_server->setEnabled(serverBoxAvailable());
    }
    m_directToServer->setChecked(table.get(kDirectToServer).toBoolean());
    m_useUDPscanning->setChecked(table.get(kUseUDP).toBoolean());
    m_bonjour->setChecked(table.get(kBonjour).toBoolean());
    m_useIPscanning->setChecked(table.get(kScanningActive).toBoolean());
    m_inSetup = false;
    // Plain assignments raise no signals, so these three can follow the end of the setup phase.
    m_IPscanRangeList = table.get(kRangeList).toText();
    m_IPscanTimeout = table.get(kTimeout).toInteger();
    m_IPscanMaxConn = table.get(kMaxConnections).toInteger();
    // A box set to the value it already had raised no change: the rules are kept here too.
    directToServerEnable();
    buttonEnable();
}

// The own entry never counts, nor does a server known only outside the local subnet; whether
// the server is available does not matter.
bool windowNetworking::serverBoxAvailable() const {
    const TQdestinationList* directory = m_context.directory();
    if (!directory) {
        return true;
    }
    const QStringList servers =
        directory->getFlagNamesList(QStringLiteral("s"), false, true, false, QString())
            .toTextList();
    for (const QString& name : servers) {
        const auto entry = directory->destination(name);
        if (entry && m_context.isAddressInMySubnet(entry->TCPIPdest().ipAddr())) {
            return false;
        }
    }
    return true;
}

void windowNetworking::buttonEnable() {
    m_editScanList->setEnabled(m_useIPscanning->isChecked());
}

void windowNetworking::directToServerEnable() {
    // Only the enabling changes: a tick in the disabled box stays, as does its recorded value, and
    // both are there again once the server box is unticked.
    m_directToServer->setEnabled(!m_server->isChecked());
}

void windowNetworking::doEditIPscanList() {
    // The editor works on local copies, so its Cancel leaves the members and m_changes as they
    // were. After OK all three values are recorded, including those that did not change.
    QString listText = m_IPscanRangeList;
    qint32 timeout = m_IPscanTimeout;
    qint32 maxConnections = m_IPscanMaxConn;
    if (!windowIPscanningList::shared(m_context.scanListSeams(), this)
             .init(listText, timeout, maxConnections)) {
        return;
    }
    m_IPscanRangeList = listText;
    m_IPscanTimeout = timeout;
    m_IPscanMaxConn = maxConnections;
    m_changes.set(kRangeList, listText);
    m_changes.set(kTimeout, timeout);
    m_changes.set(kMaxConnections, maxConnections);
}

void windowNetworking::record(const QString& key, const Variant& value) {
    // Every handler that can fire during setup must go through this test or make it itself.
    // Otherwise merely opening the window would fill m_changes with values the user never touched.
    if (!m_inSetup) {
        m_changes.set(key, value);
    }
}

void windowNetworking::listenPort_txt_Open() {
    m_listenPort->init(false, QStringLiteral("0123456789"));
}

// Read as a double, overlong digits stay huge instead of wrapping into the port range.
void windowNetworking::listenPort_txt_TextChange() {
    record(kListenPort, Variant(m_listenPort->text()).toNumber());
}

void windowNetworking::useUDPscanning_chk_Action() {
    record(kUseUDP, m_useUDPscanning->isChecked());
}

// Setup's own ticks open no editor: the list copy is not even read yet then.
void windowNetworking::useIPscanning_chk_Action() {
    // Ticking the box with an empty list opens the editor at once. The tick is recorded before
    // that, so cancelling the editor keeps scanning ticked and leaves the list empty.
    if (!m_inSetup) {
        m_changes.set(kScanningActive, m_useIPscanning->isChecked());
        if (m_useIPscanning->isChecked() && m_IPscanRangeList.isEmpty()) {
            doEditIPscanList();
        }
    }
    buttonEnable();
}

void windowNetworking::editScanList_but_Action() {
    doEditIPscanList();
}

void windowNetworking::Bonjour_chk_Open() {
    // Runs once, in the constructor. Setup may still tick the box but never enables it, so it
    // stays greyed out for the life of the window.
    if (m_context.noBonjour()) {
        m_bonjour->setEnabled(false);
    }
}

void windowNetworking::Bonjour_chk_Action() {
    record(kBonjour, m_bonjour->isChecked());
}

void windowNetworking::server_chk_Action() {
    record(kServer, m_server->isChecked());
    directToServerEnable();
}

void windowNetworking::directToServer_chk_Action() {
    record(kDirectToServer, m_directToServer->isChecked());
}

// Every default goes into the working copy, those without a control too: OK then restores
// them all, the built-in pass phrase among them.
void windowNetworking::factory_but_Action() {
    // Earlier edits are dropped, so the working copy holds just the defaults. The stored settings
    // stay unchanged until OK, and Cancel still discards everything.
    m_changes.clear();
    m_context.networking().getDefaults(m_changes);
    setup(m_changes);
}

void windowNetworking::ok_but_Action() {
    // The port is taken from the field and not from m_changes, so it is checked even when the user
    // never edited it. A refusal keeps the window and all edits, with the text selected for
    // retyping; nothing is applied before the check has passed.
    const qint32 port = IPutilities::decimalValue(m_listenPort->text());
    const auto alert = [this](qint32 type, const QString& message, const QString& explanation) {
        m_context.showAlert(type, message, explanation);
    };
    if (!IPutilities::IPutilsValidatePort(port, true, alert)) {
        m_listenPort->setFocus();
        m_listenPort->selectAll();
        return;
    }
    m_context.networking().applyChanges(m_changes);
    close();
}

void windowNetworking::cancel_but_Action() {
    // No call to applyChanges here: the working copy is simply left behind in the closed window.
    close();
}

} // namespace pax
