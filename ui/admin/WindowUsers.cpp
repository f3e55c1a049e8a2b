/*
 * Lists the directory's users in a sheet where rows can be hidden, allowed the user's own proxy,
 * or deleted. The constructor fills the rows once. Edits then stay in the check boxes,
 * m_myCantProxy and m_deleteNames until OK compares them with the directory, writes the
 * differences and sends them; Cancel just ends the sheet. The directory is asked for anew at
 * several points, because entries can go while the sheet is open.
 */
#include "ui/admin/WindowUsers.h"

#include "controls/ListBoxSelectAllable.h"
#include "controls/SystemAlerts.h"
#include "core/listUtilities.h"
#include "net/TQstuff.h"
#include "node/TQdestinationList.h"
#include "ui/admin/usersNameDelegate.h"
#include "ui/admin/windowUsersContext.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QPushButton>
#include <QTimer>

namespace pax {

namespace {

const QString kHidden = QStringLiteral("h");
const QString kDoNotProxy = QStringLiteral("p");
const QString kNewUsers = QStringLiteral("np");
// The server flag, and also the data key of the server that relays to a user.
const QString kServerLetter = QStringLiteral("s");
const QString kSeparator = QStringLiteral(";");
const QString kTurnOff = QStringLiteral("  Please turn off before deleting.");

constexpr int kOwnProxyRole = Qt::UserRole + 1; // the own row's proxy value, shown by no box
constexpr int kMinNameWidth = 100;
constexpr int kMinStatusWidth = 80;

// The flags leave out editing, dragging and the check box, so the cell can be selected and read
// but not changed by the user.
QTableWidgetItem* textItem(const QString& text) {
    auto* item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    return item;
}

QTableWidgetItem* checkItem(const QString& text, bool checked) {
    auto* item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    return item;
}

} // namespace

WindowUsers::WindowUsers(windowUsersContext& context, QWidget* parent)
    : QDialog(parent, Qt::Sheet | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      m_context(context) {
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Users"));
    setMinimumSize(275, 366);
    setMaximumSize(600, 32000);
    resize(380, 366);
    buildControls();
    layoutControls();
    // users_Open must come after buildControls, whose table it fills, and before Event_Open, which
    // sets the Delete button's state.
    users_Open();
    delete_but_Open();
    Event_Open();
}

WindowUsers* WindowUsers::shared(QPointer<WindowUsers>& holder, windowUsersContext& context) {
    // The QPointer turns null by itself when the sheet is deleted, so a later call makes a new one
    // filled from the directory as it is then.
    if (!holder) {
        holder = new WindowUsers(context);
    }
    return holder;
}

void WindowUsers::buildControls() {
    QFont font = this->font();
    font.setPixelSize(12); // the layout's 12-point system font, drawn at 72 dots an inch
    setFont(font);
    m_users = new ListBoxSelectAllable(0, 5, this);
    m_users->setHorizontalHeaderLabels({QStringLiteral("Name"), QStringLiteral("Status"),
                                        QStringLiteral("Version"), QStringLiteral("Server"),
                                        QStringLiteral("Proxy")});
    m_users->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_users->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_users->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_users->setDragEnabled(false);
    m_users->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_users->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_users->verticalHeader()->hide();
    // The table does not take ownership of a delegate, so the parent given here is what deletes
    // it.
    m_users->setItemDelegate(new usersNameDelegate(m_users));
    QHeaderView* header = m_users->horizontalHeader();
    header->setSectionResizeMode(QHeaderView::Interactive);
    header->setSectionResizeMode(kStatus, QHeaderView::Stretch);
    // Lifts the style's own minimum width, which could otherwise widen the narrow columns set in
    // setColumnWidths.
    header->setMinimumSectionSize(0);
    connect(header, &QHeaderView::sectionResized, this, [this](int column, int, int width) {
        if (column == kName && width < kMinNameWidth) {
            // This raises sectionResized once more, now with 100, which is not below the minimum,
            // so the nesting ends. Dragging the column to 60 brings it back to 100.
            m_users->setColumnWidth(kName, kMinNameWidth);
        }
    });
    connect(m_users, &QTableWidget::itemSelectionChanged, this, &WindowUsers::users_Change);

    m_ok_but = new QPushButton(QStringLiteral("OK"), this);
    m_ok_but->setDefault(true);
    m_cancel_but = new QPushButton(QStringLiteral("Cancel"), this);
    m_delete_but = new QPushButton(QStringLiteral("Delete"), this);
    m_newUserPref_chk = new QCheckBox(QStringLiteral("Give new users my proxy"), this);
    connect(m_ok_but, &QPushButton::clicked, this, &WindowUsers::ok_but_Action);
    connect(m_cancel_but, &QPushButton::clicked, this, &WindowUsers::cancel_but_Action);
    connect(m_delete_but, &QPushButton::clicked, this, &WindowUsers::delete_but_Action);
    setTabOrder(m_users, m_ok_but);
    setTabOrder(m_ok_but, m_cancel_but);
    setTabOrder(m_cancel_but, m_delete_but);
    setTabOrder(m_delete_but, m_newUserPref_chk);
}

// The list fills the sheet but for the margins; the box and the buttons keep to the bottom edge,
// Cancel and OK to the right one.
void WindowUsers::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    layoutControls();
}

// Also before the sheet is first shown, when resizes are only noted.
void WindowUsers::layoutControls() {
    const int w = width();
    const int h = height();
    // At 380 by 366 the list is 340 by 256 and ends at 277, the box sits at 286 and the buttons at
    // 332.
    m_users->setGeometry(20, 21, w - 40, h - 110);
    m_newUserPref_chk->setGeometry(20, h - 80, 335, 20);
    m_delete_but->setGeometry(20, h - 34, 69, 20);
    m_ok_but->setGeometry(w - 20 - 69, h - 34, 69, 20);
    // The offsets keep 12 between the buttons: in a width of 380, Cancel runs from 210 to 279 and
    // OK starts at 291.
    m_cancel_but->setGeometry(w - 20 - 69 - 12 - 69, h - 34, 69, 20);
    if (m_users->columnWidth(kStatus) < kMinStatusWidth) {
        m_users->setColumnWidth(kStatus, kMinStatusWidth);
    }
}

int WindowUsers::usersListHeight() const {
    return m_users->height();
}

void WindowUsers::showAsSheetOf(QWidget& mainWindow) {
    if (m_runAsked) {
        return; // already running, or about to
    }
    m_runAsked = true;
    if (parentWidget() != &mainWindow) {
        // The flags are passed again because setParent without them resets the window flags, and
        // the sheet would become a plain child widget.
        setParent(&mainWindow, windowFlags());
    }
    // Set before the run starts, since changing the modality of a window that is already visible
    // has no effect until it is shown again.
    setWindowModality(Qt::WindowModal);
    // The run ends with the sheet deleted; nothing here touches it after the run.
    QTimer::singleShot(0, this, [this] { m_context.runModal(*this); });
}

void WindowUsers::widen(int pixels) {
    resize(width() + pixels, height());
    layoutControls();
}

void WindowUsers::setSheetHeight(int height) {
    resize(width(), height);
    layoutControls();
}

// Widens the sheet along with its columns. From 380 it grows to 450 normally, to 500 with the
// version column, and to 600 with the server column as well, which is exactly the maximum width; a
// further column would need a larger maximum.
void WindowUsers::setColumnWidths(bool optionKey, bool severalServers) {
    m_users->setColumnWidth(kName, 200);
    m_users->setColumnHidden(kVersion, true);
    m_users->setColumnHidden(kServer, true);
    if (optionKey) {
        m_users->setColumnHidden(kVersion, false);
        m_users->setColumnWidth(kVersion, 50);
        widen(50);
        if (severalServers) {
            m_users->setColumnHidden(kServer, false);
            m_users->setColumnWidth(kServer, 100);
            widen(100);
        }
    }
    m_users->setColumnWidth(kProxy, 40);
    widen(70); // the Status column takes the 30 the Proxy column leaves
}

// Filled once; no turn of the event loop between rows, and a sorted name whose entry is gone
// gets none.
void WindowUsers::users_Open() {
    const TQdestinationList* directory = m_context.directory();
    m_myName = m_context.myname();
    // The own entry is read before the rows are added, because addRow decides the proxy boxes from
    // m_myCantProxy. Without an own entry the members keep their initial values.
    if (const auto own = directory ? directory->destination(m_myName) : nullptr) {
        m_myCantProxy = listUtilities::splitList(own->getData(kDoNotProxy), kSeparator);
        // Kept as the value at opening, so that OK can tell whether the box was changed. A value
        // other than "1", an empty one included, counts as off.
        m_newUserPref =
            own->getData(kNewUsers).compare(QStringLiteral("1"), Qt::CaseInsensitive) == 0;
    }
    m_newUserPref_chk->setChecked(m_newUserPref);
    const bool optionKey = m_context.optionKeyDown();
    const bool severalServers =
        directory &&
        directory->getFlagNamesList(kServerLetter, false, false, false, QString()).len() > 1;
    setColumnWidths(optionKey, severalServers);
    if (!directory) {
        return;
    }
    QStringList names;
    directory->getSortedDestinationList(names, m_context.sortByLastName(), false);
    for (const QString& name : names) {
        if (const auto entry = directory->destination(name)) {
            addRow(name, *entry);
        }
    }
}

void WindowUsers::addRow(const QString& name, const TQdestination& entry) {
    const int row = m_users->rowCount();
    m_users->insertRow(row);
    const bool server = TQNhasNodeFlag(entry.flags, kServerLetter);
    // The stored data marks hidden users while the box marks shown ones, so empty data gives a
    // checked box.
    auto* nameItem = checkItem(name, entry.getData(kHidden).isEmpty());
    // The addition for servers goes into the tag role and not into the text. rowName reads the
    // text and uses it to find the user in the directory, so it has to stay the bare name.
    nameItem->setData(usersNameDelegate::kTagRole,
                      server ? name + QStringLiteral(" (server)") : name);
    m_users->setItem(row, kName, nameItem);
    m_users->setItem(row, kStatus, textItem(statusText(entry)));
    m_users->setItem(row, kVersion, textItem(entry.version));
    m_users->setItem(row, kServer, textItem(entry.getData(kServerLetter)));
    // The list holds the users who may not use the proxy; a negative index means the name is
    // absent, and the box is checked.
    const bool mayProxy = listUtilities::findInStringList(name, m_myCantProxy) < 0;
    if (isMe(name)) {
        auto* own = textItem(QString());
        // The own row has no box, so its value is stored in the item instead. proxyChecked returns
        // that value, and applyRow then finds no difference and leaves the own name's place in the
        // list as it was.
        own->setData(kOwnProxyRole, mayProxy);
        m_users->setItem(row, kProxy, own);
    } else {
        m_users->setItem(row, kProxy, checkItem(QString(), mayProxy));
    }
}

QString WindowUsers::statusText(const TQdestination& entry) {
    // The order decides the text. A user who is available directly is shown with an address; one
    // whose destination is available but who fails the first test is shown with the relaying
    // server; the rest are off.
    if (entry.isAvailable()) {
        return QStringLiteral("on at ") + entry.TCPIPdest().getPrintableAddress();
    }
    if (entry.TCPIPdest().available()) {
        return QStringLiteral("on via ") + entry.getData(kServerLetter);
    }
    return QStringLiteral("off");
}

void WindowUsers::users_Change() {
    enableButtons();
}

void WindowUsers::Event_Open() {
    enableButtons();
}

void WindowUsers::enableButtons() {
    const QModelIndexList rows = m_users->selectionModel()->selectedRows();
    // A single selected row must not be the own one. With two or more rows the button is enabled
    // even if the own row is among them, because delete_but_Action skips it.
    const bool enable =
        rows.size() >= 2 || (rows.size() == 1 && !isMe(rowName(rows.first().row())));
    m_delete_but->setEnabled(enable);
}

// Offered on a server, or where no other server was ever seen.
void WindowUsers::delete_but_Open() {
    const TQdestinationList* directory = m_context.directory();
    // A missing directory counts as no server seen, so the button is then offered.
    const bool noServerSeen =
        !directory ||
        directory->getFlagNamesList(kServerLetter, false, true, true, QString()).len() == 0;
    m_delete_but->setVisible(m_context.amServer() || noServerSeen);
}

// A row whose user left the directory meanwhile counts as off line.
void WindowUsers::delete_but_Action() {
    const TQdestinationList* directory = m_context.directory();
    QStringList onNames;
    // Runs from the bottom up because removing a row moves the ones below it. Going down, the
    // removal of row 2 would put the old row 3 in its place, and the next step would pass over it.
    for (int row = m_users->rowCount() - 1; row >= 0; --row) {
        if (!m_users->selectionModel()->isRowSelected(row, QModelIndex())) {
            continue;
        }
        const QString name = rowName(row);
        if (isMe(name)) {
            continue;
        }
        const auto entry = directory ? directory->destination(name) : nullptr;
        if (entry && entry->TCPIPdest().available()) {
            onNames.append(name);
        } else {
            // The row goes at once, but the name is merely collected; ok_but_Action sends the
            // deletion, so Cancel leaves the user in place. The name was copied before removeRow
            // destroyed its item.
            m_users->removeRow(row);
            m_deleteNames.append(name);
        }
    }
    // One alert after the loop covers the users who are on, so no note interrupts the loop while
    // it walks the rows by index.
    if (!onNames.isEmpty()) {
        m_context.showAlert(SystemAlerts::kCaution, usersOnCaution(onNames));
    }
}

QString WindowUsers::usersOnCaution(const QStringList& names) {
    if (names.size() == 1) {
        return names.first() + QStringLiteral(" is currently on.") + kTurnOff;
    }
    const QString joined = names.join(QStringLiteral(", "));
    // Up to 72 characters the names are listed. Eight names of 7 letters give 56 plus 14 for the
    // separators, 70 in total, and are shown; a ninth makes 79, and the general wording replaces
    // them.
    if (joined.size() < 73) {
        return joined + QStringLiteral(" are currently on.") + kTurnOff;
    }
    return QStringLiteral("Many users are currently on.") + kTurnOff;
}

void WindowUsers::ok_but_Action() {
    TQdestinationList* directory = m_context.directory();
    bool changed = false;
    bool proxyChanged = false;
    // Rows removed by Delete are no longer in the table, so nothing is written for them here.
    // Without a directory the loop does not run at all.
    for (int row = 0; directory && row < m_users->rowCount(); ++row) {
        applyRow(row, changed, proxyChanged);
    }
    if (!m_deleteNames.isEmpty()) {
        m_context.sendControlMailToAllDeleteName(m_deleteNames);
    }
    applyOwnSettings(changed, proxyChanged);
    directory = m_context.directory(); // the sends may have been answered already
    // The single writes neither refresh nor save, so both happen once here, after the last write,
    // and are skipped when nothing changed.
    if (changed && directory) {
        directory->refreshStatusClients(QString());
        directory->save();
    }
    accept();
}

// A user gone from the directory meanwhile is skipped.
void WindowUsers::applyRow(int row, bool& changed, bool& proxyChanged) {
    TQdestinationList* directory = m_context.directory();
    const QString name = rowName(row);
    const auto entry = directory ? directory->destination(name) : nullptr;
    if (!entry) {
        return;
    }
    const bool hidden = !entry->getData(kHidden).isEmpty();
    const bool shown = m_users->item(row, kName)->checkState() == Qt::Checked;
    // One value is the opposite of the other, so equality means they disagree: a user stored as
    // hidden whose box is now checked. Clearing the data shows the user, "1" hides the user.
    if (shown == hidden) {
        directory->changeDataNoRefreshSave(name, kHidden, shown ? QString() : QStringLiteral("1"),
                                           QString());
        changed = true;
    }
    const bool mayProxy = listUtilities::findInStringList(name, m_myCantProxy) < 0;
    const bool checked = proxyChecked(row);
    // Just the list in memory is updated here. applyOwnSettings later writes it as one value, so
    // ten changed boxes lead to one write and one send.
    if (checked != mayProxy) {
        proxyChanged = true;
        if (checked) {
            listUtilities::removeFromStringList(name, m_myCantProxy);
        } else {
            m_myCantProxy.append(Variant(name));
        }
    }
}

// Each change is written with no date, so the own "+d" stays, and sent whole.
void WindowUsers::applyOwnSettings(bool& changed, bool proxyChanged) {
    const auto write = [this, &changed](const QString& key, const QString& value) {
        // The directory is asked for at each write, because a send from the previous write may
        // have had its effect by now. The change is flagged and sent even when there is no
        // directory to write to.
        if (TQdestinationList* directory = m_context.directory()) {
            directory->changeDataNoRefreshSave(m_myName, key, value, QString());
        }
        changed = true;
        m_context.sendOwnSettings();
    };
    // Compared with the value read at opening, so a box clicked twice writes nothing. Turning it
    // off stores "0", not empty data.
    if (m_newUserPref_chk->isChecked() != m_newUserPref) {
        write(kNewUsers,
              m_newUserPref_chk->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    }
    if (proxyChanged) {
        write(kDoNotProxy, listUtilities::joinList(m_myCantProxy, kSeparator));
    }
}

void WindowUsers::cancel_but_Action() {
    reject();
}

bool WindowUsers::isMe(const QString& name) const {
    return name.compare(m_context.myname(), Qt::CaseInsensitive) == 0;
}

QString WindowUsers::rowName(int row) const {
    const QTableWidgetItem* item = m_users->item(row, kName);
    return item ? item->text() : QString();
}

bool WindowUsers::proxyChecked(int row) const {
    const QTableWidgetItem* item = m_users->item(row, kProxy);
    const QVariant own = item->data(kOwnProxyRole);
    // An own value in the item takes precedence. Other rows have none, so the variant is invalid
    // and the check box decides.
    return own.isValid() ? own.toBool() : item->checkState() == Qt::Checked;
}

} // namespace pax
