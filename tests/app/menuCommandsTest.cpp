/*
 * Chooses menu commands in a running program and checks what each one leads to: a web page or
 * manual, a sheet, a window, a rename or a status sent to a peer. The outside world is replaced by
 * recorders for opened addresses, windows and name prompts, so tests compare what was asked for.
 * Some tests call the handlers directly and others press the shortcut in the roster window, which
 * must be active for that. The last fixture adds a second node on the loopback network and waits
 * on the event loop until the change arrives there.
 */
#include "app/windowAbout.h"
#include "node/TQdestinationList.h"
#include "node/TQnode.h"
#include "roster/HVstatusList.h"
#include "roster/PXTmessenger.h"
#include "roster/rosterData.h"
#include "settings/VKprefs.h"
#include "settings/userIdentity.h"
#include "tests/app/AppFixture.h"
#include "tests/roster/RosterNodesOnLoopback.h"

#include <QApplication>
#include <QFileInfo>
#include <QLabel>
#include <QTest>
#include <QTimer>

namespace pax::testing {
namespace {

// Records what the command does to the sheet. The list reports 200 pixels whatever height is set,
// so the command's sum starts from the same numbers in each case.
class FakeUsersSheet : public usersSheet {
public:
    int height() const override { return sheetHeight; }
    void setHeight(int height) override { sheetHeight = height; }
    int usersListHeight() const override { return listHeight; }
    void showAsSheetOf(QWidget& mainWindow) override { shownOn = &mainWindow; }

    int sheetHeight = 300;
    int listHeight = 200;
    QWidget* shownOn = nullptr;
};

class MenuCommandsTest : public AppFixture {
protected:
    appEnvironment environment() {
        appEnvironment made = AppFixture::environment();
        // Notes the address and reports success, so no browser opens and the order of the calls is
        // kept.
        made.openUrl = [this](const QUrl& address) {
            opened.append(address.toString());
            return true;
        };
        return made;
    }
    app& start() {
        program = std::make_unique<app>(environment());
        program->Event_Open();
        return *program;
    }
    // Calls the handlers directly, past the greyed menu items, so the tests show that a handler
    // refuses a bad address by itself.
    void chooseEveryWebPage() {
        program->_HelpBRCwebsite_Action();
        program->_HelpDownloadPDF_Action();
        program->_HelpNewVersion_Action();
        program->_HelpSupport_Action();
    }
    void know(int users) {
        TQdestinationList& directory = *program->node()->destinationList();
        for (int i = 0; i < users; ++i) {
            directory.addTCPIP(QStringLiteral("User %1").arg(i),
                               QStringLiteral("127.0.1.%1").arg(i), false, {}, {}, {}, true);
        }
    }

    // Lets every send handed to the engine so far make and store its message.
    static void runQueuedSends() {
        // A zero timer fires only when the event loop runs, so waiting for it gives the work
        // queued before it a turn.
        bool ran = false;
        QTimer::singleShot(0, [&ran] { ran = true; });
        ASSERT_TRUE(eventually([&ran] { return ran; }));
    }

    QStringList opened;
};

TEST_F(MenuCommandsTest, HelpOpensTheFixedPagesOfTheWebSiteSetAndIsGreyedWithoutOne) {
    app& program = start();
    const auto webItemsEnabled = [&] {
        program.menuBar()->updateItems();
        QList<bool> enabled;
        for (const char* name :
             {"HelpBRCwebsite", "HelpDownloadPDF", "HelpNewVersion", "HelpSupport"}) {
            enabled << program.menuBar()->item(QString::fromLatin1(name))->isEnabled();
        }
        return enabled;
    };
    EXPECT_EQ(webItemsEnabled(), QList<bool>(4, false)) << "no web site is set at first";
    chooseEveryWebPage();
    EXPECT_TRUE(opened.isEmpty());
    // The failed try leaves the key behind in the preferences, still without a usable site, so
    // that it can be seen and filled in.
    EXPECT_TRUE(program.prefs()->defined(app::webSiteKey)) << "the user finds the key";
    EXPECT_TRUE(program.menuBar()->item("HelpLocal")->isEnabled());

    // Each base breaks the rule in its own way: not https, no host, another scheme, a user name, a
    // path, a query, a fragment or a space in the host. The list of opened addresses is never
    // cleared, so one that slipped through would fail the later rounds too.
    for (const char* base : {"http://www.brindlecote.test", "https://", "javascript:alert(1)",
                             "file:///etc", "https://me@www.brindlecote.test",
                             "https://www.brindlecote.test/x", "https://www.brindlecote.test?q",
                             "https://www.brindlecote.test/#top", "https://bad host"}) {
        program.prefs()->set(app::webSiteKey, Variant(QString::fromLatin1(base)));
        chooseEveryWebPage();
        EXPECT_TRUE(opened.isEmpty()) << base;
        EXPECT_EQ(webItemsEnabled(), QList<bool>(4, false)) << base;
    }

    // Spaces around the address are dropped before it is judged, and the opened addresses below
    // show none.
    program.prefs()->set(app::webSiteKey,
                         Variant(QStringLiteral(" https://www.brindlecote.test ")));
    EXPECT_EQ(webItemsEnabled(), QList<bool>(4, true));
    chooseEveryWebPage();
    const QString version = app::shortVersion();
    EXPECT_EQ(opened,
              QStringList({"https://www.brindlecote.test",
                           "https://www.brindlecote.test/download/files/Paxtell_2_Mac_Manual.pdf",
                           "https://www.brindlecote.test/cgi/vcheck.cgi?p=14&v=" + version,
                           "https://www.brindlecote.test/support"}));
}

TEST_F(MenuCommandsTest, WithoutTheManualHelpOpensNothing) {
    app& program = start();
    // The test means something only if the folder really lacks the manual, so this is checked
    // first.
    ASSERT_FALSE(QFile::exists(
        QDir(program.getDictionaryFolder()).filePath(QStringLiteral("Paxtell 2 Manual.pdf"))));
    EXPECT_FALSE(program._HelpLocal_Action());
    EXPECT_TRUE(opened.isEmpty());
}

// The manual the build makes, in the resources folder beside the program.
TEST_F(MenuCommandsTest, HelpOpensTheManualBuiltBesideTheProgram) {
    // The program file must be set before the program is made, because the resources folder is
    // looked for beside it. That is why this test doesn't use start().
    appEnvironment made = environment();
    made.applicationFile = QStringLiteral(PAXTELL_PROGRAM);
    program = std::make_unique<app>(made);
    program->Event_Open();
    ASSERT_FALSE(program->quitRequested());
    const QString manual = QFileInfo(QStringLiteral(PAXTELL_PROGRAM))
                               .absoluteDir()
                               .filePath(QStringLiteral("resources/Paxtell 2 Manual.pdf"));
    EXPECT_EQ(program->getDictionaryFolder(), QFileInfo(manual).path());

    QTest::keyClick(program->theMainWin(), Qt::Key_Question, Qt::ControlModifier);
    ASSERT_EQ(opened, QStringList({QUrl::fromLocalFile(manual).toString()}));
    QFile file(manual);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray pdf = file.readAll();
    EXPECT_TRUE(pdf.startsWith("%PDF-"));
    // The text "/Type /Page" is also found inside "/Type /Pages", the nodes of the page tree, so
    // those are taken off: five pages under one node count 6 - 1 = 5.
    EXPECT_GE(pdf.count("/Type /Page") - pdf.count("/Type /Pages"), 4) << "a few pages";
}

// Each key of the menu bar reaches its item's handler from the roster window, Quit's both.
TEST_F(MenuCommandsTest, EveryKeyOfTheMenuBarActs) {
    app& program = start();
    windowMain& roster = *program.theMainWin();
    roster.activateWindow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &roster; }));
    QStringList chosen;
    const struct {
        const char* item;
        QKeyCombination keys;
        bool optionAndCommand;
    } cases[] = {
        {"EditUsers", Qt::CTRL | Qt::Key_U, false},
        {"EditPrefs", Qt::CTRL | Qt::Key_Y, false},
        {"StatusCustom", Qt::CTRL | Qt::Key_S, false},
        {"EditStatusList", Qt::CTRL | Qt::Key_T, false},
        {"HelpLocal", Qt::CTRL | Qt::Key_Question, false},
        {"FileQuit", Qt::CTRL | Qt::Key_Q, false},
        {"FileQuit", Qt::CTRL | Qt::ALT | Qt::Key_Q, true},
    };
    // Replaces the real handlers, so no window opens and no quit happens while the keys are tried.
    // The handlers hold references into cases, which lasts as long as the test uses them. FileQuit
    // is bound twice, but both bindings note the same name.
    for (const auto& c : cases) {
        program.menuBar()->bind(QString::fromLatin1(c.item), [&chosen, &c] {
            chosen << QString::fromLatin1(c.item);
            return true;
        });
    }
    for (const auto& c : cases) {
        // The program can also ask which keys are held, apart from the key event, so the scripted
        // keys are set to agree with the shortcut being pressed.
        keys.command = keys.option = c.optionAndCommand;
        chosen.clear();
        QTest::keyClick(&roster, c.keys.key(), c.keys.keyboardModifiers());
        EXPECT_EQ(chosen, QStringList({QString::fromLatin1(c.item)}))
            << QKeySequence(c.keys).toString().toStdString();
    }

    // The items that act by themselves: the log window, a status choice, the scan.
    keys.command = keys.option = false;
    QTest::keyClick(&roster, Qt::Key_L, Qt::ControlModifier);
    EXPECT_TRUE(program.theLogWin()->isVisible());
    // Showing the log window can take the activation, and the next shortcuts are meant for the
    // roster window.
    roster.activateWindow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &roster; }));
    QTest::keyClick(&roster, Qt::Key_2, Qt::ControlModifier);
    // Ctrl+2 picks a status by its place in the menu; the local user's own directory entry shows
    // which one was taken.
    const auto own = program.node()->destinationList()->destination(program.node()->myname());
    EXPECT_EQ(own->getData(rosterKeys::status), "Out");
    QTest::keyClick(&roster, Qt::Key_K, Qt::ControlModifier);
    EXPECT_TRUE(program.messenger()->scanner());

    // And the real Quit, held keys and all.
    program.menuBar()->bind(QStringLiteral("FileQuit"),
                            [&program] { return program._FileQuit_Action(); });
    keys.command = keys.option = true;
    QTest::keyClick(&roster, Qt::Key_Q, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_TRUE(program.quitRequested());
}

TEST_F(MenuCommandsTest, TheUsersSheetGrowsToHoldEveryUserWithinTheMainWindow) {
    struct Case {
        int known; // besides the local user
        int mainHeight;
        int sheetHeight;
    };
    // 3 users want 48 pixels of a 200-pixel list; 20 want 320, 120 more, but the window less 30
    // is the most.
    const Case cases[] = {{2, 600, 300}, {19, 600, 420}, {19, 400, 370}};
    for (const Case& one : cases) {
        SCOPED_TRACE(one.known);
        // Each case gets a fresh program, stopped at the end of the round, so the users of one
        // case don't add to the next. Stopping it inside the round also ends its use of the sheet,
        // which is local to the round.
        app& program = start();
        know(one.known);
        program.theMainWin()->resize(program.theMainWin()->width(), one.mainHeight);
        FakeUsersSheet sheet;
        program.commandWindows.users = [&sheet] { return &sheet; };
        EXPECT_FALSE(program._EditUsers_Action());
        // With 20 users the sheet wants 300 + 120 = 420. Under a window of 600 the limit is 570
        // and 420 stands; under one of 400 the limit of 370 cuts it. With 3 users the list is
        // already large enough and the height stays 300.
        EXPECT_EQ(sheet.sheetHeight, one.sheetHeight);
        EXPECT_EQ(sheet.shownOn, program.theMainWin());
        stop();
    }
}

TEST_F(MenuCommandsTest, PreferencesAndNetworkingGoToTheirWindows) {
    app& program = start();
    EXPECT_FALSE(program._EditPrefs_Action()); // no window yet: nothing happens
    EXPECT_FALSE(program._EditNetworking_Action());
    QList<qint32> pages;
    int networking = 0;
    program.commandWindows.openPreferences = [&](qint32 page) { pages.append(page); };
    program.commandWindows.showNetworking = [&] { ++networking; };
    // The group set last is handed on as the page to open, so the preferences come up where they
    // were left.
    program.currentPrefGroup = 2;
    program._EditPrefs_Action();
    program._EditNetworking_Action();
    EXPECT_EQ(pages, QList<qint32>({2}));
    EXPECT_EQ(networking, 1);
}

TEST_F(MenuCommandsTest, AboutAgainWhileOpenShowsTheSameWindowWithoutLookingAtAlt) {
    app& program = start();
    keys.option = true;
    program._AppleAbout_Action();
    // A QPointer turns null when its window is deleted, which is how the test below sees that
    // closing destroyed it.
    QPointer<windowAbout> first = program.aboutWindow();
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->isVisible());
    EXPECT_EQ(first->version().text(), "v" + app::shortVersion());
    EXPECT_TRUE(first->animating());

    // Alt is up now, yet the open window must go on animating: the key counts only when a window
    // is made.
    keys.option = false;
    program._AppleAbout_Action();
    EXPECT_EQ(program.aboutWindow(), first);
    EXPECT_TRUE(first->animating());

    // Closed, it goes; the next one looks at Alt afresh.
    QTest::mouseClick(first, Qt::LeftButton);
    EXPECT_TRUE(eventually([&] { return first.isNull(); }));
    program._AppleAbout_Action();
    ASSERT_TRUE(program.aboutWindow());
    EXPECT_FALSE(program.aboutWindow()->animating());
}

// Carl, known but unavailable, would keep any mail addressed to him in the store.
TEST_F(MenuCommandsTest, TheUnchangedNameSendsNothing) {
    app& program = start();
    program.node()->destinationList()->addTCPIP(QStringLiteral("Carl"), QStringLiteral("127.0.0.3"),
                                                false, {}, {}, {}, true);
    runQueuedSends();
    // Counted after the queued sends have run, so that messages from the start-up are in the
    // number and can't pass for one sent by the command.
    const qsizetype stored = program.messenger()->messageStore().len();
    QStringList asked;
    // Leaves the name as it was handed in and confirms it. The noted text "Ann" shows that the
    // prompt starts from the present name.
    program.commandWindows.askNewName = [&](QString& name, const QString& title) {
        asked << name << title;
        return true; // confirmed as it stood
    };
    EXPECT_FALSE(program._EditName_Action());
    EXPECT_EQ(asked, QStringList({"Ann", "Change Name"}));
    runQueuedSends();
    EXPECT_EQ(program.messenger()->messageStore().len(), stored);
    EXPECT_TRUE(program.node()->destinationList()->destination(QStringLiteral("Ann")));
}

// Ann started as "ann"; Bob on 127.0.0.2 knows her by that name.
class NameCommandWithPeer : public MenuCommandsTest {
protected:
    // Both the stored setting and the scripted name must be in place before start(), when the
    // program takes them up.
    NameCommandWithPeer() {
        VKnetworking(dataFolder()).setSave(QStringLiteral("useEncryption"), Variant(false));
        names.name = QStringLiteral("ann");
    }
    // Needs a started program. Each side learns of the other as available, so a change made at one
    // is sent at once and the other knows whom it comes from.
    void meet() {
        program->node()->destinationList()->addTCPIP(
            QStringLiteral("Bob"), QStringLiteral("127.0.0.2"), true, {}, {}, {}, true);
        bob.node->destinationList()->addTCPIP(QStringLiteral("ann"), QStringLiteral("127.0.0.1"),
                                              true, {}, {}, {}, true);
    }
    void TearDown() override {
        // Waits until neither node has a send under way before they are destroyed. It reads the
        // program, so each test of this fixture has to start it.
        EXPECT_TRUE(eventually(
            [&] { return program->node()->sendQ()->isEmpty() && bob.node->sendQ()->isEmpty(); }));
    }
    QString storedName() {
        // Opens the identity anew from the data folder, so the result is the name that was saved
        // and not the one the program has in memory.
        ScriptedNames never;
        userIdentity reread(dataFolder(), never);
        return reread.get(QStringLiteral("name")).toText();
    }

    // Declared before bob, whose files lie in it, so the folder is removed only after his node is
    // gone.
    QTemporaryDir peersFolder;
    RosterNode bob{QStringLiteral("Bob"), 2, port, peersFolder.filePath(QStringLiteral("bob"))};
};

TEST_F(NameCommandWithPeer, ACapitalLetterIsARenameThatReachesThePeerAndIsSaved) {
    app& program = start();
    meet();
    names.name = QStringLiteral("Ann"); // the name prompt answers the rename
    EXPECT_FALSE(program._EditName_Action());
    EXPECT_EQ(program.node()->myname(), "Ann");
    EXPECT_EQ(storedName(), "Ann");
    // The entry's own spelling is compared too, because only the capital letter tells the new name
    // from the old.
    EXPECT_TRUE(eventually([&] {
        const auto entry = bob.entry(QStringLiteral("Ann"));
        return entry && entry->name == "Ann";
    }));
}

// A status chosen in the Status menu travels as Ann's roster update to every available peer.
TEST_F(NameCommandWithPeer, AChosenStatusReachesThePeer) {
    app& program = start();
    meet();
    // The place in the status list and the number given to statusMenusHandle below are both 1, so
    // the test needs no fixed status text and only requires that it isn't empty.
    const QString choice = program.statusList()->getOrder()->get(1).toText();
    ASSERT_FALSE(choice.isEmpty());
    // Peers take a roster update only when it is dated later than what they hold: the own entry's
    // first data from the start-up carries the standing clock's second.
    clock.advanceSeconds(10);
    program.statusMenusHandle(1);
    EXPECT_TRUE(eventually([&] {
        const auto entry = bob.entry(QStringLiteral("ann"));
        return entry && entry->getData(rosterKeys::status) == choice;
    }));
}

} // namespace
} // namespace pax::testing
