// Shows every window the program has so far, each with sample content, and saves a picture of
// each as <folder>/<name>.png, so a person can look at them as a desktop user would. Run it
// through scripts/screenshots.sh, which gives it a virtual X display.

#include "app/Menu.h"
#include "app/WindowQuickTimeFails.h"
#include "app/addedMenuItemStuff.h"
#include "app/bundleResources.h"
#include "app/keyboardState.h"
#include "app/windowAbout.h"
#include "app/windowName.h"
#include "app/windowTQinternalError.h"
#include "controls/ListBoxSelectAllable.h"
#include "controls/SystemAlerts.h"
#include "controls/beeper.h"
#include "controls/bevelPopUp.h"
#include "controls/editFieldUndoableKeyChecker.h"
#include "core/aHash.h"
#include "core/logger.h"
#include "net/TQstuff.h"
#include "node/TQdestinationList.h"
#include "roster/HVstatus.h"
#include "roster/HVstatusList.h"
#include "settings/IPscanRange.h"
#include "settings/TextAttributes.h"
#include "settings/VKnetworking.h"
#include "settings/VKprefs.h"
#include "settings/myFactory.h"
#include "settings/notifyParams.h"
#include "settings/widgets/winStateWindow.h"
#include "storage/preferences.h"
#include "tests/admin/FakeAdminContext.h"
#include "tests/net/FakeNode.h"
#include "tests/prefs/FakePrefsContext.h"
#include "tests/support/ManualTimers.h"
#include "ui/admin/WindowAdmin.h"
#include "ui/admin/WindowScanTimer.h"
#include "ui/admin/WindowUsers.h"
#include "ui/admin/windowIPscanning.h"
#include "ui/admin/windowIPscanningList.h"
#include "ui/admin/windowNetworking.h"
#include "ui/admin/windowNetworkingContext.h"
#include "ui/admin/windowScanTimerContext.h"
#include "ui/admin/windowUsersContext.h"
#include "ui/main/HVdestsListBoxHandler.h"
#include "ui/main/TQdestsListBoxHandler.h"
#include "ui/main/WindowLog.h"
#include "ui/main/lbKnownCell.h"
#include "ui/main/rosterListLayout.h"
#include "ui/main/statusArea.h"
#include "ui/main/statusButton.h"
#include "ui/main/textStatusList.h"
#include "ui/main/windowMain.h"
#include "ui/main/windowRebuildNotice.h"
#include "ui/main/windowSetStatus.h"
#include "ui/prefs/WindowPreferencesOrdered.h"
#include "ui/prefs/WindowPrefs.h"
#include "ui/prefs/orderedListTable.h"
#include "ui/prefs/prefsAppearanceTab.h"
#include "ui/prefs/statusEditorContext.h"
#include "ui/prefs/statusListHandler.h"
#include "ui/prefs/windowEditPreferencesStatus.h"

#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImageReader>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QScreen>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <cstdio>
#include <functional>
#include <memory>
#include <tuple>
#include <vector>

namespace {

using namespace pax;

// The window that remembers where it stood, as every document window of the program builds on.
std::unique_ptr<QWidget> stateWindowWithText(const std::shared_ptr<preferences>& states) {
    auto window = std::make_unique<winStateWindow>(states, QStringLiteral("sample"));
    window->setWindowTitle(QStringLiteral("Paxtell"));
    auto* edit = new QTextEdit(window.get());
    edit->setPlainText(QStringLiteral("Ann\tIn\tback at three\nBen\tOut\tat the dentist\n"
                                      "Cal\tVacation\tuntil Monday"));
    auto* layout = new QVBoxLayout(window.get());
    layout->addWidget(edit);
    window->resize(420, 180);
    return window;
}

// Keeps the system log out of the pictures' runs.
class SilentSystemLog : public SystemLog {
public:
    void write(const QString&) override {}
};

// A directory of three users in a temporary folder, two of them available.
class SampleDirectory {
public:
    SampleDirectory(logger& log, const QString& folder) {
        TQdestination::registerCreator(*TQNinitializeNetworking(&log));
        node.name = QStringLiteral("Oli Baker");
        const QDir in(folder);
        directory = std::make_unique<TQdestinationList>(
            in.filePath(QStringLiteral("users")), in.filePath(QStringLiteral("deleted names")),
            in.filePath(QStringLiteral("notes")), &node);
        const std::pair<QString, bool> users[] = {{QStringLiteral("Ann Smith"), true},
                                                  {QStringLiteral("Ben Jones"), false},
                                                  {QStringLiteral("Cal Miller"), true}};
        int host = 2;
        for (const auto& [name, available] : users) {
            directory->addTCPIP(name, QStringLiteral("127.0.0.%1").arg(host++), available,
                                QString(), QStringLiteral("2.0.1"), QString(), true);
        }
    }

    testing::FakeNode node;
    std::unique_ptr<TQdestinationList> directory;
};

std::unique_ptr<QWidget> logWindowWithLines(const std::shared_ptr<preferences>& states,
                                            logger& log) {
    WindowLog::services context;
    context.winStates = states;
    auto window = std::make_unique<WindowLog>(std::move(context));
    const Registration attached = log.attachEditField(&window->logField());
    log.log(4, QString(), QStringLiteral("Paxtell starting up"));
    log.log(4, QStringLiteral("TQserver"), QStringLiteral("listening on port 23142"));
    log.log(4, QStringLiteral("UDPnotifier"), QStringLiteral("hello from Ann Smith"));
    log.log(3, QStringLiteral("TQsendConn"), QStringLiteral("Ben Jones: connection refused"));
    return window;
}

// The compact roster of three users as the Appearance tab's sample shows it: embedded, framed,
// one user off line.
std::unique_ptr<QWidget> compactRoster() {
    auto window = std::make_unique<QWidget>();
    window->setWindowTitle(QStringLiteral("Compact roster"));
    window->resize(320, 110);
    auto* rows = new QTreeWidget(window.get());
    rows->hide();
    rows->setColumnCount(4);
    const std::tuple<QString, QString, bool> users[] = {
        {QStringLiteral("In"), QStringLiteral("Ann Smith"), true},
        {QStringLiteral("At the dentist"), QStringLiteral("Ben Jones"), false},
        {QStringLiteral("Vacation"), QStringLiteral("Cal Miller"), true}};
    for (const auto& [status, name, onLine] : users) {
        auto* row = new QTreeWidgetItem(rows, {status, name, QStringLiteral("back at three")});
        row->setData(0, textStatusList::tagRole, onLine ? QStringLiteral("1") : QString());
    }
    auto* list = new textStatusList(window.get());
    list->l = rows;
    list->inset = 3;
    list->dontResizeWin = true;
    list->move(0, 20);
    return window;
}

// One of the program's pictures from the source tree's resources, when it is there yet.
std::shared_ptr<const QImage> sourcePicture(const char* file) {
    QImageReader reader(QStringLiteral(PAXTELL_SOURCE_DIR "/resources/") +
                        QString::fromLatin1(file));
    reader.setDecideFormatFromContent(true);
    const QImage image = reader.read();
    return image.isNull() ? nullptr : std::make_shared<const QImage>(image);
}

// The roster list of 20 users as the main window will hold it: status, name, notes and date,
// the availability pictures, a status colour per row.
class rosterListSample : public QWidget {
public:
    explicit rosterListSample(logger& log, const QString& folder)
        : sample(log, folder), statuses(folder, nullptr) {
        setWindowTitle(QStringLiteral("Paxtell"));
        resize(520, 460);
        TQdestinationList& directory = *sample.directory;
        const QStringList status{"In", "Out", "Vacation", "At lunch"};
        for (int i = 0; i < 17; ++i) {
            const QString name = QStringLiteral("User %1").arg(i + 1, 2, 10, QChar(u'0'));
            directory.addTCPIP(name, QStringLiteral("127.0.1.%1").arg(i + 1), i % 3 != 0, QString(),
                               QStringLiteral("2.0.1"), QString(), true);
            directory.changeDataNoRefreshSave(name, QStringLiteral("+t"), status.at(i % 4),
                                              QString::number(1700000000 + i * 3600));
            directory.changeDataNoRefreshSave(name, QStringLiteral("+n"),
                                              QStringLiteral("<b>back</b> at three"), QString());
        }
        list = new lbKnownCell(this);
        list->setColumnCount(4);
        list->setHorizontalHeaderLabels({"Status", "Name", "Notes", "Date"});
        list->verticalHeader()->hide();
        list->setSelectionBehavior(QAbstractItemView::SelectRows);
        list->setWordWrap(false);
        tableListLayout(*list).setColumnWidths(QStringLiteral("90,100,*,170"));
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(list);
        const auto icon = [](const char* file) {
            const auto picture = sourcePicture(file);
            return picture ? QIcon(QPixmap::fromImage(*picture)) : QIcon();
        };
        roster = TQdestsListBoxHandler::make<HVdestsListBoxHandler>(
            *list, directory, &statuses, true, false,
            availabilityPictures{icon("destOn.pct"), icon("destOff.pct"), icon("destDash.pct")});
        roster->setCurrentSelections(QStringLiteral("User 05"));
    }

private:
    SampleDirectory sample;
    HVstatusList statuses;
    lbKnownCell* list = nullptr;
    std::unique_ptr<HVdestsListBoxHandler> roster;
};

const QStringList kSampleChoices = {QStringLiteral("In"), QStringLiteral("Out"),
                                    QStringLiteral("Vacation"), QStringLiteral("Lunch & Learn")};

// The status menus' entries: the choices, a separator and the two fixed entries; with keys as
// the Status menu of the menu bar has them, checked on the first choice.
void addStatusEntries(QMenu& menu, bool withKeys) {
    for (qsizetype i = 0; i < kSampleChoices.size(); ++i) {
        QAction* item =
            menu.addAction(QString(kSampleChoices[i]).replace(u'&', QStringLiteral("&&")));
        if (withKeys) {
            item->setShortcut(QKeySequence(Qt::CTRL | Qt::Key(Qt::Key_1 + i)));
            item->setCheckable(true);
            item->setChecked(i == 0);
        }
    }
    menu.addSeparator();
    menu.addAction(QStringLiteral("Custom..."),
                   withKeys ? QKeySequence(Qt::CTRL | Qt::Key_S) : QKeySequence());
    menu.addAction(QStringLiteral("Edit Status Options..."),
                   withKeys ? QKeySequence(Qt::CTRL | Qt::Key_T) : QKeySequence());
}

// The roster list in the factory style, as the program applies it at start.
void factoryStyle(windowMain& window) {
    window.setUserListTextAttributes(std::make_shared<TextAttributes>());
}

// The main window with its status button and area filled as the program fills them.
std::unique_ptr<windowMain> mainWindowWithStatus(const std::shared_ptr<preferences>& states,
                                                 TQdestinationList& directory) {
    auto window = std::make_unique<windowMain>(states, &directory);
    factoryStyle(*window);
    statusButton& button = *window->status_bvl();
    for (const QString& choice : kSampleChoices) {
        button.AddRow(choice);
    }
    button.AddSeparator();
    button.AddRow(QStringLiteral("Custom..."));
    button.AddRow(QStringLiteral("Edit Status Options..."));
    button.setCaption(QStringLiteral("In"));
    button.setMenuValue(0);
    window->status_pop()->showStatus(QStringLiteral("Oli Baker"), QStringLiteral("In"));
    return window;
}

// Twenty users with their statuses, notes and dates, a third of them off line.
void addTwentyUsers(TQdestinationList& directory) {
    const QStringList status{"In", "Out", "Vacation", "At lunch", "In"};
    const QStringList notes{"back at three", "", "until Monday", "ext. 214", "<b>not bold</b>"};
    for (int i = 0; i < 17; ++i) {
        const QString name = QStringLiteral("User %1").arg(i + 4, 2, 10, QChar(u'0'));
        directory.addTCPIP(name, QStringLiteral("127.0.1.%1").arg(i + 1), i % 3 != 0, QString(),
                           QStringLiteral("2.0.1"), QString(), true);
    }
    QStringList names;
    directory.getSortedDestinationList(names, false, false);
    for (int i = 0; i < names.size(); ++i) {
        const QString date = QString::number(1765900000 + i * 5400);
        directory.changeDataNoRefreshSave(names[i], QStringLiteral("+t"), status.at(i % 5), date);
        directory.changeDataNoRefreshSave(names[i], QStringLiteral("+n"), notes.at(i % 5), date);
    }
}

// The main window over twenty users, rows coloured by status or by availability.
std::unique_ptr<QWidget> mainWindowOfTwenty(const std::shared_ptr<preferences>& states,
                                            TQdestinationList& directory, const hash& statuses,
                                            bool statusColouring) {
    auto window = std::make_unique<windowMain>(states, &directory);
    window->setStatusChoices(&statuses);
    window->setUseStatusColoring(statusColouring);
    window->status_bvl()->setCaption(QStringLiteral("In"));
    window->setScanning(false);
    factoryStyle(*window);
    window->resize(window->width(), 420);
    return window;
}

// The main window in a frame, and beside it the picture of an open menu, placed as alignment
// and topMargin say.
std::unique_ptr<QWidget> mainWindowBesideMenu(std::unique_ptr<windowMain> window, QMenu& menu,
                                              Qt::Alignment alignment, int topMargin) {
    auto frame = std::make_unique<QWidget>();
    frame->setWindowTitle(QStringLiteral("Paxtell"));
    auto* layout = new QHBoxLayout(frame.get());
    window->setWindowFlags(Qt::Widget);
    layout->addWidget(window.release());
    menu.ensurePolished();
    menu.resize(menu.sizeHint());
    auto* picture = new QLabel(frame.get());
    picture->setPixmap(menu.grab());
    picture->setContentsMargins(0, topMargin, 0, 0);
    layout->addWidget(picture, 0, alignment);
    return frame;
}

// The main window, and beside it the status pop-up as it opens over the status area.
std::unique_ptr<QWidget> mainWindowWithStatusPopup(const std::shared_ptr<preferences>& states,
                                                   TQdestinationList& directory) {
    QMenu popup;
    addStatusEntries(popup, false);
    return mainWindowBesideMenu(mainWindowWithStatus(states, directory), popup, Qt::AlignBottom, 0);
}

// The program's menu bar on the window, with the items added at start-up.
Menu& menuBarWithAddedItems(windowMain& window) {
    auto* bar = new Menu;
    window.setMenuBar(bar);
    auto* added = new addedMenuItemStuff(*bar, {});
    bar->renewAddedItems = [added] { added->fileMenuSetup(); };
    added->windowMenuSetUp(false);
    return *bar;
}

// The main window under the menu bar, and beside it the File menu as it drops from the bar.
std::unique_ptr<QWidget> mainWindowWithFileMenu(const std::shared_ptr<preferences>& states,
                                                TQdestinationList& directory) {
    auto window = mainWindowWithStatus(states, directory);
    Menu& bar = menuBarWithAddedItems(*window);
    // File holds Close while a window is visible.
    window->show();
    bar.updateItems();
    return mainWindowBesideMenu(std::move(window), *bar.menu(QStringLiteral("theFileMenu")),
                                Qt::AlignTop, bar.sizeHint().height());
}

// The main window with its Window menu open, drawn over the window below the menu's title.
std::unique_ptr<QWidget> mainWindowWithWindowMenu(const std::shared_ptr<preferences>& states,
                                                  TQdestinationList& directory) {
    auto window = mainWindowWithStatus(states, directory);
    Menu& bar = menuBarWithAddedItems(*window);
    QMenu* menu = bar.menu(QStringLiteral("theWindowMenu"));
    auto frame = std::make_unique<QWidget>();
    frame->setWindowTitle(QStringLiteral("Paxtell"));
    frame->resize(520, 300);
    auto* layout = new QHBoxLayout(frame.get());
    layout->setContentsMargins(0, 0, 0, 0);
    window->setWindowFlags(Qt::Widget);
    layout->addWidget(window.release());
    auto* picture = new QLabel(frame.get());
    QTimer::singleShot(0, picture, [&bar, menu, picture] {
        menu->ensurePolished();
        menu->resize(menu->sizeHint());
        picture->setPixmap(menu->grab());
        picture->resize(picture->sizeHint());
        const QRect title = bar.actionGeometry(menu->menuAction());
        picture->move(bar.mapTo(picture->parentWidget(), title.bottomLeft()));
        picture->show();
        picture->raise();
    });
    return frame;
}

std::unique_ptr<QWidget> openStatusMenu() {
    auto menu = std::make_unique<QMenu>(QStringLiteral("Status"));
    addStatusEntries(*menu, true);
    return menu;
}

// A desktop panel with the program's tray icon, plain and asking for attention, at the sizes
// panels use, and the icon's menu open below it.
std::unique_ptr<QWidget> trayIconOnPanel() {
    auto frame = std::make_unique<QWidget>();
    frame->setWindowTitle(QStringLiteral("Tray icon"));
    frame->setStyleSheet(QStringLiteral("background: #f0f0f0"));
    auto* layout = new QVBoxLayout(frame.get());
    const QString root = QStringLiteral(PAXTELL_SOURCE_DIR "/resources");
    for (const int size : {16, 22, 24, 32}) {
        auto* panel = new QLabel(frame.get());
        QPixmap strip(260, size + 8);
        strip.fill(QColor(0x30, 0x30, 0x36));
        QPainter painter(&strip);
        painter.setPen(Qt::white);
        painter.drawText(QRect(8, 0, 100, size + 8), Qt::AlignVCenter,
                         QStringLiteral("%1 px").arg(size));
        const QImage icon = bundleResources::programIcon(root);
        const QImage marked = bundleResources::markedForAttention(icon);
        painter.drawImage(150, 4,
                          icon.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation));
        painter.drawImage(162 + size, 4,
                          marked.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation));
        painter.end();
        panel->setPixmap(strip);
        layout->addWidget(panel);
    }
    auto* menu = new QMenu(frame.get());
    menu->addAction(QStringLiteral("Show Paxtell"));
    menu->addSeparator();
    menu->addAction(QStringLiteral("Main Window"));
    menu->addAction(QStringLiteral("Log Window"))->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_L));
    menu->addSeparator();
    addStatusEntries(*menu->addMenu(QStringLiteral("Status")), true);
    menu->addSeparator();
    menu->addAction(QStringLiteral("Quit"))->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    menu->ensurePolished();
    menu->resize(menu->sizeHint());
    auto* open = new QLabel(frame.get());
    open->setPixmap(menu->grab());
    layout->addWidget(open);
    return frame;
}

std::shared_ptr<const QImage> sourceLogoSmall() {
    return sourcePicture("logoSmall.pct");
}

class heldAlt : public keyboardState {
public:
    explicit heldAlt(bool held) : m_held(held) {}
    bool commandKeyDown() const override { return false; }
    bool optionKeyDown() const override { return m_held; }

private:
    bool m_held;
};

// The About window as it opens, or after ticks of its animation with Alt held at opening.
std::unique_ptr<QWidget> aboutWindow(ManualTimers& timers, int ticks) {
    const heldAlt keys(ticks > 0);
    const std::size_t timer = timers.count();
    // The pictures as the program reads them: the logo's white drawn transparent.
    static bundleResources pictures(QStringLiteral(PAXTELL_SOURCE_DIR "/resources"), QString());
    auto window = std::make_unique<windowAbout>(keys, pictures.AboutBox(), pictures.logoBig(),
                                                timers.factory());
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    window->setVersion(QStringLiteral("2.0.3"));
    for (int i = 0; i < ticks; ++i) {
        timers.at(timer).fire();
    }
    return window;
}

// The name dialog as its modal run leaves it, shown again with the proposal selected.
std::unique_ptr<QWidget> nameDialog(const QString& title) {
    auto dialog = std::make_unique<windowName>(
        QStringLiteral("Oli Baker"), [](const QString&) { return true; },
        bundleResources(QStringLiteral(PAXTELL_SOURCE_DIR "/resources"), QString()).logoBig());
    dialog->runModal = [](windowName&) {};
    QString name = QStringLiteral("Oli Baker");
    dialog->init(name, title);
    return dialog;
}

std::unique_ptr<QWidget> internalErrorWindow() {
    auto window = std::make_unique<windowTQinternalError>([](int) {}, sourceLogoSmall());
    // What init shows, without its modal wait.
    window->findChild<QLabel*>(QStringLiteral("error_txt"))
        ->setText(QStringLiteral("Internal Error: NilObjectException"));
    return window;
}

// The pop-up button with the lock picture, a badge and a caption, as a window would place it;
// pressed, it looks as it does while its menu is open.
std::unique_ptr<QWidget> bevelPopUpWindow(bool pressed) {
    auto window = std::make_unique<QWidget>();
    window->setWindowTitle(QStringLiteral("Paxtell"));
    auto* button = new bevelPopUp(window.get());
    button->setGeometry(12, 12, 160, 28);
    QImageReader reader(QStringLiteral(PAXTELL_SOURCE_DIR "/resources/Icon_lock.gif"));
    reader.setDecideFormatFromContent(true);
    QImage lock = reader.read();
    if (lock.isNull()) {
        lock = QImage(16, 16, QImage::Format_ARGB32);
        lock.fill(Qt::darkGray);
    }
    button->setIcon(lock);
    button->setSmallNum(3);
    button->setCaption(QStringLiteral("Attached files of the week"));
    button->showPressed(pressed);
    window->resize(184, 52);
    return window;
}

// A list of users with every row selected by Edit > Select All, as the Users window shows them.
std::unique_ptr<QWidget> selectAllListWindow() {
    auto window = std::make_unique<QWidget>();
    window->setWindowTitle(QStringLiteral("Users"));
    auto* list = new ListBoxSelectAllable(window.get());
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    const QStringList columns = {QStringLiteral("Name"), QStringLiteral("Status"),
                                 QStringLiteral("Version"), QStringLiteral("Server"),
                                 QStringLiteral("Proxy")};
    list->setColumnCount(int(columns.size()));
    list->setHorizontalHeaderLabels(columns);
    list->verticalHeader()->hide();
    list->horizontalHeader()->setStretchLastSection(true);
    const QStringList rows[] = {{QStringLiteral("Ann Smith"), QStringLiteral("In"),
                                 QStringLiteral("2.0.1"), QStringLiteral("yes"), QString()},
                                {QStringLiteral("Ben Jones"), QStringLiteral("Out"),
                                 QStringLiteral("2.0.1"), QString(), QStringLiteral("Ann Smith")},
                                {QStringLiteral("Cal Miller"), QStringLiteral("Vacation"),
                                 QStringLiteral("2.0"), QString(), QString()}};
    list->setRowCount(int(std::size(rows)));
    for (int row = 0; row < list->rowCount(); ++row) {
        for (int column = 0; column < list->columnCount(); ++column) {
            list->setItem(row, column, new QTableWidgetItem(rows[row].value(column)));
        }
    }
    for (int column = 0; column < list->columnCount(); ++column) {
        list->setColumnWidth(column, column == 0 ? 140 : 80);
    }
    list->_EditSelectAll_Action();
    auto* layout = new QVBoxLayout(window.get());
    layout->addWidget(list);
    window->resize(520, 180);
    return window;
}

// The program as the Users sheet sees it: the sample directory, sorted by last name, no key held.
class sampleUsersContext : public windowUsersContext {
public:
    explicit sampleUsersContext(TQdestinationList& directory) : m_directory(directory) {}
    TQdestinationList* directory() const override { return &m_directory; }
    QString myname() const override { return m_directory.myname(); }
    bool sortByLastName() const override { return true; }
    bool optionKeyDown() const override { return false; }
    bool amServer() const override { return true; } // so Delete shows
    void sendControlMailToAllDeleteName(const QStringList&) override {}
    void sendOwnSettings() override {}
    void showAlert(qint32, const QString&) override {}
    void runModal(QDialog&) override {}

private:
    TQdestinationList& m_directory;
};

// Five users: the own one, a server, one hidden, one off and one who may not set the own status.
void addUsersSheetSample(TQdestinationList& directory) {
    directory.setDefault(true);
    directory.addTCPIP(QStringLiteral("Sam Server"), QStringLiteral("127.0.0.5"), true, QString(),
                       QStringLiteral("2.0.3"), QStringLiteral("s"), true);
    directory.changeDataNoRefreshSave(QStringLiteral("Cal Miller"), QStringLiteral("h"),
                                      QStringLiteral("1"), QString());
    directory.changeDataNoRefreshSave(directory.myname(), QStringLiteral("p"),
                                      QStringLiteral("Ann Smith"), QString());
}

// The main window with the Users sheet over its top, as the Users command shows it.
std::unique_ptr<QWidget> usersSheetOnMainWindow(const std::shared_ptr<preferences>& states,
                                                TQdestinationList& directory,
                                                windowUsersContext& context) {
    auto window = mainWindowWithStatus(states, directory);
    window->resize(560, 460);
    auto* sheet = new WindowUsers(context, window.get());
    sheet->setWindowFlags(Qt::Widget);
    sheet->setAutoFillBackground(true);
    sheet->move((window->width() - sheet->width()) / 2, 0);
    sheet->users()->selectRow(1);
    sheet->show();
    return window;
}

// The three kinds of checked fields the windows place: digits only, a name, a multi-line note;
// the note's contextual menu open over a selected word, drawn inside the window.
std::unique_ptr<QWidget> editFieldsWindow() {
    auto window = std::make_unique<QWidget>();
    window->setWindowTitle(QStringLiteral("Edit fields"));
    auto* digits = new editFieldUndoableKeyCheckerLine;
    digits->init(false, QStringLiteral("0123456789"));
    digits->setText(QStringLiteral("23142"));
    auto* name = new editFieldUndoableKeyCheckerLine;
    name->init(true, QStringLiteral(";|"));
    name->setText(QStringLiteral("Oli Baker"));
    auto* note = new editFieldUndoableKeyCheckerMultiLine;
    note->init(true, QStringLiteral("|"));
    note->setText(QStringLiteral("Back at three,\ndon't call before."));
    note->select(15, 5);
    auto* layout = new QFormLayout(window.get());
    layout->addRow(QStringLiteral("Port:"), digits);
    layout->addRow(QStringLiteral("Name:"), name);
    layout->addRow(QStringLiteral("Note:"), note);
    window->resize(360, 220);
    // What the menu service shows for a contextual click on the selected word.
    auto* menu = new QMenu(window.get());
    menu->setWindowFlags(Qt::Widget);
    menu->addAction(QStringLiteral("Cut"));
    menu->addAction(QStringLiteral("Copy"));
    menu->addAction(QStringLiteral("Paste"));
    QTimer::singleShot(0, menu, [note, menu] {
        const QRect word = note->cursorRect();
        menu->resize(menu->sizeHint()); // a menu shown as a child is not sized by its popup
        menu->move(note->mapTo(menu->parentWidget(), word.bottomLeft() + QPoint(5, 10)));
        menu->show();
        menu->raise();
    });
    return window;
}

// The scan address editor on a range of addresses.
std::unique_ptr<QWidget> scanAddressEditor() {
    auto window = std::make_unique<windowIPscanning>();
    IPscanRange range;
    range.unserialize(QStringLiteral("127.0.0.10-40:23142:t=Office printers"));
    window->showRange(range);
    return window;
}

// A scan scheduled every 6 hours; the picture stores nothing.
class sampleScanTimer : public windowScanTimerContext {
public:
    bool scanTimerValues(qint32& length, qint32& unit) const override {
        length = 6;
        unit = 1;
        return true;
    }
    void applyNetworkingChanges(const hash&) override {}
    beeper& keyBeeper() override { return applicationBeeper(); }
};

// The Administration window sending the status choices to two users, one of them off.
std::unique_ptr<QWidget> adminWindow(testing::FakeAdminContext& context,
                                     TQdestinationList& directory) {
    const auto icon = [](const char* file) {
        const auto picture = sourcePicture(file);
        return picture ? QIcon(QPixmap::fromImage(*picture)) : QIcon();
    };
    context.users = &directory;
    context.shown = {icon("destOn.pct"), icon("destOff.pct"), QIcon()};
    auto window = std::make_unique<WindowAdmin>(context);
    window->settingsChoice_pop().setCurrentIndex(3);
    window->destsHandler()->setCurrentSelections(QStringLiteral("Ann Smith;Ben Jones"));
    return window;
}

// The scan list editor with three ranges, the second one off and selected.
std::unique_ptr<QWidget> scanListEditor() {
    auto window = std::make_unique<windowIPscanningList>();
    window->showList(QStringLiteral("127.0.0.2-2:23142:t=Reception,127.0.0.10-40:23142:f=Office "
                                    "printers,127.0.0.50-60:23143:t=Lab"),
                     2, 50);
    window->ranges().setCurrentItem(window->ranges().topLevelItem(1));
    return window;
}

// Network settings with a scan list and UDP on, over the sample directory, in which Bonjour was
// found missing; the picture stores nothing.
class sampleNetworking : public windowNetworkingContext {
public:
    sampleNetworking(std::shared_ptr<preferences> states, const QString& folder)
        : m_states(std::move(states)), m_settings(folder) {
        m_settings.set_(QStringLiteral("IPscanningActive"), true);
        m_settings.set_(QStringLiteral("IPscanningRangeList"),
                        QStringLiteral("127.0.0.2-2:23142:t=Reception"));
    }
    VKnetworking& networking() override { return m_settings; }
    std::shared_ptr<preferences> winStates() override { return m_states; }
    std::shared_ptr<const screenSet> screens() override { return nullptr; }
    bool noBonjour() const override { return true; }
    const TQdestinationList* directory() const override { return nullptr; }
    bool isAddressInMySubnet(const QString&) const override { return false; }
    void showAlert(qint32, const QString&, const QString&) override {}
    windowIPscanningListSeams scanListSeams() override { return {}; }
    beeper& keyBeeper() override { return applicationBeeper(); }

private:
    std::shared_ptr<preferences> m_states;
    VKnetworking m_settings;
};

// The Networking window as the Networking command shows it.
std::unique_ptr<QWidget> networkingWindow(sampleNetworking& context) {
    return std::make_unique<windowNetworking>(context);
}

// The status choices of a sample home, for the status-choice editor and its dialog.
class sampleStatusEditor : public desktopStatusEditorContext {
public:
    sampleStatusEditor(std::shared_ptr<preferences> states, const QString& folder)
        : m_states(std::move(states)) {
        HVstatus::registerCreator(*myFactory::registerFactory());
        m_list = std::make_unique<HVstatusList>(folder, nullptr);
    }
    std::shared_ptr<preferences> winStates() override { return m_states; }
    HVstatusList& statusList() override { return *m_list; }
    void statusMenusSetup() override {}

private:
    std::shared_ptr<preferences> m_states;
    std::unique_ptr<HVstatusList> m_list;
};

// The status-choice editor as the Status menu opens it; with added, a choice added by New.
std::unique_ptr<QWidget> statusEditorWindow(sampleStatusEditor& context, bool added) {
    auto window = std::make_unique<WindowPreferencesOrdered>(
        std::make_unique<statusListHandler>(context), false, true, context.winStates());
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    window->setColumnWidths(QStringLiteral("100%,0"));
    if (added) {
        const qsizetype row = window->QRlist()->addRow(QStringLiteral("Lunch & Learn"));
        window->QRlist()->setCellTag(row, 0, Color{230, 120, 0});
        window->QRlist()->selectRow(1);
        window->buttonEnabled();
    }
    return window;
}

std::unique_ptr<QWidget> editStatusDialog(sampleStatusEditor& context) {
    auto dialog = std::make_unique<windowEditPreferencesStatus>(context, nullptr);
    dialog->name->setText(QStringLiteral("Vacation"));
    dialog->color_cnv->setColor(Color{0, 0, 255});
    dialog->buttonEnabled();
    return dialog;
}

// The Preferences window on Appearance with status colouring off, so the colour controls and the
// sample are live.
std::unique_ptr<QWidget> preferencesAppearance(testing::FakePrefsContext& context) {
    context.settings->set(QStringLiteral("useStatusColoring"), false);
    auto window = std::make_unique<WindowPrefs>(context);
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    window->openToGroup(WindowPrefs::kAppearance);
    return window;
}

// The Preferences window on Behaviors, showing a person whose chosen sound the table lacks.
std::unique_ptr<QWidget> preferencesBehaviors(testing::FakePrefsContext& context) {
    QStringList names;
    context.users->getSortedDestinationList(names, false, false);
    const QString person = names.value(1);
    context.settings->set_(
        WindowPrefs::notifyKeyPrefix + person,
        std::make_shared<notifyParams>(false, true, false, true, QStringLiteral("Submarine"), 70));
    auto window = std::make_unique<WindowPrefs>(context);
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    window->personPopup()->setCurrentIndex(window->personPopup()->findText(person));
    window->openToGroup(WindowPrefs::kBehaviors);
    return window;
}

// Ann's row as the local user may set it, and Ben's, who keeps the local user off his status.
void addSetStatusSample(TQdestinationList& directory) {
    const QString date =
        QString::number(QDateTime(QDate(2026, 3, 12), QTime(9, 41)).toSecsSinceEpoch());
    const struct {
        QString name, status, notes, noProxy;
    } rows[] = {{QStringLiteral("Ann Smith"), QStringLiteral("In"),
                 QStringLiteral("Back at three; call my mobile\nfor anything urgent."), QString()},
                {QStringLiteral("Ben Jones"), QStringLiteral("Vacation"),
                 QStringLiteral("Hiking until Monday, no phone."), QStringLiteral("Oli Baker")}};
    for (const auto& row : rows) {
        directory.changeData(row.name, QStringLiteral("c"),
                             QStringLiteral("In;Out;Vacation;At lunch"), QString());
        directory.changeData(row.name, QStringLiteral("+t"), row.status, date);
        directory.changeData(row.name, QStringLiteral("+n"), row.notes, date);
        directory.changeData(row.name, QStringLiteral("p"), row.noProxy, QString());
    }
    directory.privateNotes().writeNote(QStringLiteral("Ben Jones"),
                                       QStringLiteral("Owes me the slides from Tuesday."));
}

// The Set Status sheet filled as its modal run shows it, shown again.
std::unique_ptr<QWidget> setStatusDialog(TQdestinationList& directory, const QString& name) {
    static struct : beeper {
        void beep() override {}
    } silent;
    const auto lock = sourcePicture("Icon_lock.gif");
    auto dialog = std::make_unique<windowSetStatus>(directory, directory.myname(), silent,
                                                    lock ? *lock : QImage());
    dialog->runSeam = [](windowSetStatus&) {};
    QString status, notes, privateNotes;
    bool doPublic = false, doPrivate = false;
    dialog->init(nullptr, name, status, notes, privateNotes, doPublic, doPrivate);
    return dialog;
}

// The window with its title bar and frame when a window manager drew them, else its contents.
QPixmap picture(QWidget& window) {
    const QRect frame = window.frameGeometry();
    if (frame != window.geometry() && window.screen() != nullptr) {
        return window.screen()->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height());
    }
    return window.grab();
}

} // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    QDir().mkpath(folder);
    QTemporaryDir home;
    QTemporaryDir rosterFolder;
    auto states = std::make_shared<preferences>(
        home.path(), nullptr, QStringLiteral("window states"), QStringLiteral("prefs"), QString());

    SilentSystemLog systemLog;
    logger log(&systemLog);
    log.logLevel = 6;
    SampleDirectory sample(log, home.path());
    const QString twentyFolder = QDir(home.path()).filePath(QStringLiteral("twenty"));
    QDir().mkpath(twentyFolder);
    SampleDirectory twenty(log, twentyFolder);
    addTwentyUsers(*twenty.directory);
    HVstatusList twentyStatuses(twentyFolder, nullptr);
    // Their own window states: their taller window must not size the other main-window pictures.
    auto twentyStates = std::make_shared<preferences>(
        twentyFolder, nullptr, QStringLiteral("window states"), QStringLiteral("prefs"), QString());
    const QString usersFolder = QDir(home.path()).filePath(QStringLiteral("users sheet"));
    QDir().mkpath(usersFolder);
    SampleDirectory usersSample(log, usersFolder);
    addUsersSheetSample(*usersSample.directory);
    sampleUsersContext usersContext(*usersSample.directory);
    ManualTimers aboutTimers;
    sampleStatusEditor statusEditor(states, home.path());
    sampleScanTimer scanTimerValues;
    testing::FakeAdminContext adminContext;
    const QString networkingFolder = QDir(home.path()).filePath(QStringLiteral("networking"));
    QDir().mkpath(networkingFolder);
    sampleNetworking networkingSettings(states, networkingFolder);
    const QString prefsFolder = QDir(home.path()).filePath(QStringLiteral("preferences window"));
    QDir().mkpath(prefsFolder);
    ManualTimers prefsTimers;
    testing::FakePrefsContext prefsContext(prefsFolder);
    prefsContext.users = sample.directory.get();
    prefsContext.manual = &prefsTimers;
    const QString setStatusFolder = QDir(home.path()).filePath(QStringLiteral("set status"));
    QDir().mkpath(setStatusFolder);
    SampleDirectory setStatusSample(log, setStatusFolder);
    addSetStatusSample(*setStatusSample.directory);

    const std::vector<std::pair<QString, std::function<std::unique_ptr<QWidget>()>>> windows = {
        {QStringLiteral("winStateWindow"), [&] { return stateWindowWithText(states); }},
        {QStringLiteral("windowNameWelcome"), [] { return nameDialog(QString()); }},
        {QStringLiteral("windowNameRename"),
         [] { return nameDialog(QStringLiteral("Change Name")); }},
        {QStringLiteral("windowMain"),
         [&] {
             auto window = std::make_unique<windowMain>(states, sample.directory.get());
             factoryStyle(*window);
             window->setScanning(true);
             return window;
         }},
        {QStringLiteral("windowMain20StatusColours"),
         [&] { return mainWindowOfTwenty(twentyStates, *twenty.directory, twentyStatuses, true); }},
        {QStringLiteral("windowMain20OnlineColours"),
         [&] {
             return mainWindowOfTwenty(twentyStates, *twenty.directory, twentyStatuses, false);
         }},
        {QStringLiteral("windowMainStatusPopup"),
         [&] { return mainWindowWithStatusPopup(states, *sample.directory); }},
        {QStringLiteral("WindowUsers"),
         [&] { return usersSheetOnMainWindow(states, *usersSample.directory, usersContext); }},
        {QStringLiteral("StatusMenu"), openStatusMenu},
        {QStringLiteral("trayIcon"), trayIconOnPanel},
        {QStringLiteral("windowMainFileMenu"),
         [&] { return mainWindowWithFileMenu(states, *sample.directory); }},
        {QStringLiteral("windowMainWindowMenu"),
         [&] { return mainWindowWithWindowMenu(states, *sample.directory); }},
        {QStringLiteral("WindowLog"), [&] { return logWindowWithLines(states, log); }},
        {QStringLiteral("textStatusList"), compactRoster},
        {QStringLiteral("rosterList"),
         [&] { return std::make_unique<rosterListSample>(log, rosterFolder.path()); }},
        {QStringLiteral("windowRebuild"), [] { return std::make_unique<windowRebuildWindow>(); }},
        {QStringLiteral("noteAlert"),
         [] {
             return SystemAlerts::buildAlert(
                 SystemAlerts::kNote, QStringLiteral("That name is already in use."),
                 QStringLiteral("Please choose a different name."), SystemAlerts::alertButtons::ok);
         }},
        {QStringLiteral("cautionAlert"),
         [] {
             return SystemAlerts::buildAlert(
                 SystemAlerts::kCaution, QStringLiteral("Your firewall is disabling Paxtell!"),
                 QStringLiteral("Please change your Firewall settings by going to the \"Sharing\" "
                                "panel of your System Preferences and adding an entry to allow "
                                "communication on port 23142"),
                 SystemAlerts::alertButtons::ok);
         }},
        {QStringLiteral("questionAlert"),
         [] {
             return SystemAlerts::buildAlert(
                 SystemAlerts::kNote,
                 QStringLiteral(
                     "Would you like to import your Paxtell 1 settings and preferences?"),
                 QString(), SystemAlerts::alertButtons::yesNo);
         }},
        {QStringLiteral("windowTQinternalError"), internalErrorWindow},
        {QStringLiteral("bevelPopUp"), [] { return bevelPopUpWindow(false); }},
        {QStringLiteral("bevelPopUpPressed"), [] { return bevelPopUpWindow(true); }},
        {QStringLiteral("selectAllList"), selectAllListWindow},
        {QStringLiteral("editFields"), editFieldsWindow},
        {QStringLiteral("windowAbout"), [&] { return aboutWindow(aboutTimers, 0); }},
        {QStringLiteral("windowAboutAnimated"), [&] { return aboutWindow(aboutTimers, 50); }},
        {QStringLiteral("statusEditor"), [&] { return statusEditorWindow(statusEditor, false); }},
        {QStringLiteral("statusEditorAdded"),
         [&] { return statusEditorWindow(statusEditor, true); }},
        {QStringLiteral("windowEditPreferencesStatus"),
         [&] { return editStatusDialog(statusEditor); }},
        {QStringLiteral("WindowQuickTimeFails"),
         [] {
             auto window = std::make_unique<WindowQuickTimeFails>(sourcePicture("logoBig.pct"),
                                                                  QString(), nullptr);
             window->setAttribute(Qt::WA_DeleteOnClose, false);
             return window;
         }},
        {QStringLiteral("windowIPscanning"), scanAddressEditor},
        {QStringLiteral("WindowScanTimer"),
         [&] { return std::make_unique<WindowScanTimer>(scanTimerValues); }},
        {QStringLiteral("WindowAdmin"),
         [&] { return adminWindow(adminContext, *sample.directory); }},
        {QStringLiteral("windowIPscanningList"), scanListEditor},
        {QStringLiteral("windowNetworking"), [&] { return networkingWindow(networkingSettings); }},
        {QStringLiteral("WindowPrefsAppearance"),
         [&] { return preferencesAppearance(prefsContext); }},
        {QStringLiteral("WindowPrefsBehaviors"),
         [&] { return preferencesBehaviors(prefsContext); }},
        {QStringLiteral("windowSetStatus"),
         [&] { return setStatusDialog(*setStatusSample.directory, QStringLiteral("Ann Smith")); }},
        {QStringLiteral("windowSetStatusLocked"),
         [&] { return setStatusDialog(*setStatusSample.directory, QStringLiteral("Ben Jones")); }},
    };
    int failures = 0;
    for (const auto& [name, make] : windows) {
        const auto window = make();
        window->show();
        // Let it be drawn. exit, not quit: quit first asks every window to close, and a window that
        // only its own buttons may end (a question, the internal-error window) refuses.
        QTimer::singleShot(300, &application, [] { QCoreApplication::exit(0); });
        application.exec();
        const QString path = QDir(folder).filePath(name + QStringLiteral(".png"));
        if (picture(*window).save(path)) {
            std::printf("%s\n", qPrintable(path));
        } else {
            std::fprintf(stderr, "could not save %s\n", qPrintable(path));
            ++failures;
        }
    }
    return failures == 0 ? 0 : 1;
}
