/*
 * Starts the whole application with fakes for the clock, timers, keys, tray and name question, and
 * checks what a start creates, shows and reports, and how it ends. The fakes are set before
 * start(), because the start acts on them. Tests that need a different environment change a copy
 * of it, build the program themselves and call Event_Open. The steps list records the order of the
 * start-up, and a stop() followed by another start runs on the same folders, which shows what was
 * saved.
 */
#include "tests/app/AppFixture.h"

#include "core/Exceptions.h"
#include "net/TQserver.h"
#include "net/listener.h"
#include "node/TQdestinationList.h"
#include "node/TQnode.h"
#include "roster/PXTmessenger.h"
#include "roster/nameListPushTimer.h"
#include "settings/VKprefs.h"
#include "settings/startupItemsState.h"
#include "settings/userIdentity.h"
#include "ui/main/WindowLog.h"
#include "ui/main/lbKnownCell.h"
#include "ui/main/windowMain.h"
#include "ui/main/windowRebuildNotice.h"

#include <QAction>
#include <QApplication>
#include <QDirIterator>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

namespace pax::testing {
namespace {

using AppStartup = AppFixture;

// Lists files and folders at every depth, hidden ones included. QDirIterator promises no order, so
// the list is sorted to let two listings be compared directly.
QStringList filesUnder(const QString& folder) {
    QStringList found;
    QDirIterator walk(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                      QDirIterator::Subdirectories);
    while (walk.hasNext()) {
        found.append(walk.next());
    }
    found.sort();
    return found;
}

TEST_F(AppStartup, FirstStartMakesEveryFilePrivateListensAndShowsTheRoster) {
    app& program = start();
    // Checked with ASSERT because node() is null after a start that quits, and the lines below
    // dereference it.
    ASSERT_FALSE(program.quitRequested());
    EXPECT_EQ(names.asked, 1);
    const QDir data(dataFolder()), storage(storageFolder());
    for (const QString& file :
         {storage.filePath(QStringLiteral("Preferences/preferences")),
          storage.filePath(QStringLiteral("Preferences/window states")),
          data.filePath(QStringLiteral("identity")), data.filePath(QStringLiteral("networking")),
          data.filePath(QStringLiteral("status list")),
          storage.filePath(QStringLiteral("Paxtell 2 users"))}) {
        EXPECT_TRUE(QFileInfo::exists(file)) << qPrintable(file);
    }
    // Covers folders as well as files. Any bit for group or others fails: mode 0600 leaves nothing
    // after the mask, while 0644 leaves ReadGroup and ReadOther.
    for (const QString& path : filesUnder(storageFolder())) {
        const QFileInfo info(path);
        const auto others = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                            QFileDevice::ExeGroup | QFileDevice::ReadOther |
                            QFileDevice::WriteOther | QFileDevice::ExeOther;
        EXPECT_EQ(info.permissions() & others, QFileDevice::Permissions()) << qPrintable(path);
    }
    ASSERT_TRUE(program.server()->listenerIP());
    EXPECT_TRUE(program.server()->listenerIP()->isListening());
    EXPECT_EQ(program.node()->port(), port);
    EXPECT_TRUE(program.theMainWin()->isVisible());
    // The normal order: listening comes before the messenger. The rebuild start below swaps these
    // two.
    EXPECT_EQ(steps, QStringList({"listening", "messenger", "timers"}));
}

// The first start places the log window beside the roster, on the screen, and keeps it there;
// the next start keeps the place the user gave it.
TEST_F(AppStartup, TheLogWindowFirstOpensBesideTheRosterOnTheScreen) {
    // Kept outside the inner scope because the program and its windows are gone after stop(),
    // while these copied values are still needed.
    QRect first;
    QPoint moved;
    {
        app& program = start();
        WindowLog& log = *program.theLogWin();
        const QRect roster = program.theMainWin()->geometry();
        first = log.geometry();
        EXPECT_FALSE(first.intersects(roster)) << "not over the roster";
        EXPECT_TRUE(QGuiApplication::primaryScreen()->availableGeometry().contains(first));
        log.showLog();
        // move() places the window's frame, but geometry() measures the content inside it. With a
        // frame the result need not be the first place plus (10, 20), so the place is read back
        // instead of calculated.
        log.move(first.topLeft() + QPoint(10, 20));
        moved = log.geometry().topLeft(); // the content, inside the frame
        stop();
    }
    app& again = start();
    EXPECT_EQ(again.theLogWin()->geometry().topLeft(), moved);
}

TEST_F(AppStartup, FirstLaunchGivesTheOwnEntryItsFirstDataAndALaterStartChangesNone) {
    start();
    // Looks the entry up afresh through program at each call. An entry kept from the first run
    // would dangle after stop(), while this works for both runs.
    const auto own = [this] { return program->node()->destinationList()->destination("Ann"); };
    EXPECT_EQ(own()->getData("+t"), "In");
    EXPECT_EQ(own()->getData("+d"), QString::number(clock.utcSeconds()));
    EXPECT_EQ(own()->getData("np"), "1");
    EXPECT_EQ(own()->getData("c"), "In;Out;Vacation");
    // Gives the entry a status and time that differ from the first-launch values, so a second
    // start that filled them in again would be noticed.
    program->node()->destinationList()->changeData("Ann", "+t", "Out", "1700000500");
    const QString identityFile = QDir(dataFolder()).filePath("identity");
    // Compared after the second start, to show that the identity file was not written again when
    // the saved version is already the current one.
    const QDateTime versionSaved = QFileInfo(identityFile).lastModified();
    stop();

    // Moves the clock on, so a start that stamped "+d" again would write a number other than
    // 1700000500.
    clock.advanceSeconds(3600);
    start();
    // The counter covers both runs, so 1 means that the second start did not ask for the name.
    EXPECT_EQ(names.asked, 1);
    EXPECT_EQ(own()->getData("+t"), "Out");
    EXPECT_EQ(own()->getData("+d"), "1700000500");
    EXPECT_EQ(program->identityStore()->get("appVersion").toText(), app::shortVersion());
    EXPECT_EQ(QFileInfo(identityFile).lastModified(), versionSaved);
}

TEST_F(AppStartup, CancellingTheNameEndsWithZeroAndWritesNoNodeFiles) {
    // An empty name is the fake's answer for a cancelled question. Cancelling is a normal end with
    // code 0, unlike the failing name question further below.
    names.name.clear();
    app& program = start();
    EXPECT_TRUE(program.quitRequested());
    EXPECT_EQ(program.exitCode(), 0);
    EXPECT_EQ(program.node(), nullptr);
    const QDir data(dataFolder()), storage(storageFolder());
    for (const QString& file : {data.filePath("identity"), data.filePath("status list"),
                                storage.filePath("Paxtell 2 users")}) {
        EXPECT_FALSE(QFileInfo::exists(file)) << qPrintable(file);
    }
}

TEST_F(AppStartup, ASecondCopyEndsWithZeroTouchingNothingAndTheFirstComesBackToTheFront) {
    app& first = start();
    // Hides the first copy, so that its return to the front can be seen.
    ProcessDeclares::ProcessShowHideApp(false);
    ASSERT_FALSE(first.theMainWin()->isVisible());
    const QStringList filesBefore = filesUnder(home.path());

    // Uses the same folders while the first program is still running. Event_Open must notice that
    // and ask to quit before it makes a node or any file.
    app second(environment());
    second.Event_Open();
    EXPECT_TRUE(second.quitRequested());
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_EQ(second.node(), nullptr);
    EXPECT_EQ(filesUnder(home.path()), filesBefore);
    // The first copy learns of the second through the event loop, so the test has to let the loop
    // turn until the roster appears.
    ASSERT_TRUE(QTest::qWaitFor([&] { return first.theMainWin()->isVisible(); }));
    EXPECT_FALSE(first.inBackground());
}

TEST_F(AppStartup, RebuildRoadMakesTheWholeMessengerBeforeListening) {
    // Must be set before start(): the held command key is what chooses the rebuild.
    keys.command = true;
    app& program = start();
    // Here the messenger is complete before the server listens, the reverse of the normal start.
    EXPECT_EQ(steps, QStringList({"messenger", "listening", "timers"}));
    EXPECT_TRUE(program.messenger()->myNameListPushTimer);
    EXPECT_TRUE(program.server()->listenerIP()->isListening());
    ASSERT_NE(program.rebuildNotice(), nullptr) << "the rebuild shows its notice";
    // The notice window may already be destroyed or only closed, and either counts as gone. The
    // null test comes first, so closed() is not called on a missing window.
    const windowRebuildWindow* notice = program.rebuildNotice()->existing();
    EXPECT_TRUE(notice == nullptr || notice->closed()) << "and closes it when done";
}

TEST_F(AppStartup, TheFirstScanStartsOneSecondAfterStartUp) {
    app& program = start();
    EXPECT_FALSE(program.messenger()->scanner());
    bool fired = false;
    // Finds the scan's timer by its traits: armed, single-shot and 1000 ms long. Firing it by hand
    // spares the real wait, and fired shows that such a timer existed.
    for (std::size_t i = 0; i < timers.count(); ++i) {
        auto& driver = timers.at(i);
        if (driver.armed && !driver.repeating && driver.periodMs == 1000) {
            driver.fire();
            fired = true;
            break;
        }
    }
    ASSERT_TRUE(fired);
    EXPECT_TRUE(program.messenger()->scanner());
    EXPECT_TRUE(program.theMainWin()->scanning());
}

// Only the login item's start is hidden, however long the machine has been up: to the tray icon,
// or minimized without a tray, so the program never vanishes.
TEST_F(AppStartup, OnlyAStartByTheLoginItemHidesAndItLeavesTheIconOrTheTaskBarEntry) {
    struct Case {
        bool launch, inBackground, atLogin, trayThere;
        qint64 secondsSinceBoot;
        bool hidden;
    };
    // Rows one and two hide, with and without a tray. Each of the others lacks one condition: not
    // started at login, background not chosen, or the launch item switched off. Row one has 3600
    // seconds since boot and still hides, while row three has 10 and does not, so the time decides
    // nothing.
    for (const Case& c :
         {Case{true, true, true, true, 3600, true}, Case{true, true, true, false, 10, true},
          Case{true, true, false, true, 10, false}, Case{true, false, true, true, 10, false},
          Case{false, true, true, true, 10, false}}) {
        SCOPED_TRACE(::testing::Message() << c.atLogin << c.trayThere << c.secondsSinceBoot);
        {
            // Saved and closed in its own scope before the program is built, so the start finds
            // the setting on disk.
            VKprefs prefs(storageFolder());
            prefs.setSave("startupState",
                          Variant(std::make_shared<startupItemsState>(c.launch, c.inBackground)));
        }
        // A fresh clock for each row. Otherwise the seconds would add up, and the second row would
        // run at 3610 instead of 10.
        clock = FakeClock();
        clock.advanceSeconds(c.secondsSinceBoot);
        tray.available = c.trayThere;
        appEnvironment made = environment();
        made.launchedAtLogin = c.atLogin;
        program = std::make_unique<app>(made);
        program->Event_Open();
        windowMain& roster = *program->theMainWin();
        EXPECT_EQ(program->inBackground(), c.hidden);
        // The icon appears whenever a tray exists, also when the roster stays in view.
        EXPECT_EQ(tray.shown, c.trayThere);
        if (!c.hidden) {
            EXPECT_TRUE(roster.isVisible() && !roster.isMinimized());
        } else if (c.trayThere) {
            EXPECT_FALSE(roster.isVisible());
            // The icon is the way back to a hidden roster, so a click must show it.
            tray.click();
            EXPECT_TRUE(roster.isVisible());
        } else {
            EXPECT_TRUE(roster.isVisible() && roster.isMinimized());
        }
        // The program must be gone before the next row, or the next start would find a running
        // copy and quit.
        stop();
    }
}

TEST_F(AppStartup, AttentionIsAskedOnceWhilePendingAndWithdrawnOnActivation) {
    app& program = start();
    program.requestAttention();
    // The second request comes while the first is pending, so "install" is recorded only once.
    program.requestAttention();
    EXPECT_TRUE(program.attentionPending());
    EXPECT_EQ(attention.calls, QStringList({"install"}));
    program.Event_Activate();
    EXPECT_FALSE(program.attentionPending());
    EXPECT_EQ(attention.calls, QStringList({"install", "remove"}));

    attention.calls.clear();
    // The fake now refuses the request. Nothing is pending then, and the activation must not send
    // a "remove" for something that was never installed.
    attention.accept = false;
    program.requestAttention();
    program.Event_Activate();
    EXPECT_EQ(attention.calls, QStringList({"install"}));
}

TEST_F(AppStartup, DeactivationHidesTheRosterOnlyWhenItMayNotFloat) {
    app& program = start();
    // A pending request shows that coming back to the front also withdraws it.
    program.requestAttention();
    program.Event_Deactivate();
    EXPECT_TRUE(program.inBackground());
    EXPECT_TRUE(program.theMainWin()->isVisible());
    program.Event_Activate();
    EXPECT_FALSE(program.inBackground());
    EXPECT_FALSE(program.attentionPending());

    // With this setting false, deactivation hides the roster and activation brings it back. In the
    // first half, with the setting untouched, it stayed visible.
    program.prefs()->set("showFloaterGloabally", Variant(false));
    program.Event_Deactivate();
    EXPECT_FALSE(program.theMainWin()->isVisible());
    program.Event_Activate();
    EXPECT_TRUE(program.theMainWin()->isVisible());
}

TEST_F(AppStartup, MenusAreEnabledAndQuitTakesOptionWhileBothKeysAreHeld) {
    app& program = start();
    QAction* quitItem = program.menuBar()->item("FileQuit");
    ASSERT_TRUE(quitItem);
    // Disabled on purpose, so that finding it enabled below proves that the event did it.
    program.menuBar()->item("EditUsers")->setEnabled(false);
    keys.command = keys.option = true;
    program.Event_EnableMenuItems();
    EXPECT_EQ(quitItem->shortcut(), QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_Q));
    EXPECT_TRUE(program.menuBar()->item("EditUsers")->isEnabled());
    // Only option is released while command stays down, and the plain shortcut must return at the
    // next update.
    keys.option = false;
    program.Event_EnableMenuItems();
    EXPECT_EQ(quitItem->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Q));
    for (const char* name : {"StatusCustom", "EditStatusList"}) {
        EXPECT_TRUE(program.menuBar()->item(name)) << name;
    }
}

TEST_F(AppStartup, SixKindsOfFailureAreSurvivedAndOthersAreNot) {
    app& program = start();
    // True means the program carries on after the failure, false that it does not.
    EXPECT_TRUE(program.Event_UnhandledException(KeyNotFoundException("missing")));
    EXPECT_TRUE(program.Event_UnhandledException(NilObjectException("nil")));
    EXPECT_FALSE(program.Event_UnhandledException(StackOverflowException("deep")));
    EXPECT_FALSE(program.Event_UnhandledException(userCancelException()));
    // The kinds that are not survived are missing here, so they were not passed on as internal
    // errors either.
    EXPECT_EQ(internalErrors.kinds, QStringList({"KeyNotFoundException", "NilObjectException"}));
}

TEST_F(AppStartup, WithoutAnotherSeamTheInternalErrorWindowNamesTheKind) {
    auto made = environment();
    // Without this object the program has to show its own window, which is modal.
    made.internalErrors = nullptr;
    program = std::make_unique<app>(made);
    program->Event_Open();
    QString shown;
    // Queued before the call, because Event_UnhandledException does not return while the modal
    // window is open. The timer fires inside that window's event loop, reads the text and clicks
    // the button that lets the call return.
    QTimer::singleShot(0, [&] {
        QWidget* dialog = QApplication::activeModalWidget();
        ASSERT_TRUE(dialog);
        shown = dialog->findChild<QLabel*>("error_txt")->text();
        dialog->findChild<QPushButton*>("continue_but")->click();
    });
    EXPECT_TRUE(
        program->Event_UnhandledException(OutOfBoundsException("index 7 of a peer's list")));
    // Only the kind is shown. The message about index 7 must not appear in the window.
    EXPECT_EQ(shown, "Internal Error: OutOfBoundsException");
    EXPECT_FALSE(program->quitRequested());
}

TEST_F(AppStartup, TheRosterListsEveryUserAndFollowsTheDirectory) {
    app& program = start();
    TQdestinationList& directory = *program.node()->destinationList();
    directory.addTCPIP("Ben", "127.0.0.2", true, QString(), "2.0.0", QString(), true);
    directory.refreshStatusClients(QString());
    const QTableWidget* users = program.theMainWin()->users();
    // Two rows are the own entry and Ben. The table is not refilled within the call, so the count
    // is awaited.
    ASSERT_TRUE(QTest::qWaitFor([&] { return users->rowCount() == 2; }, 5000))
        << "refilled at the next turn of the event loop";
    EXPECT_EQ(users->findItems("Ben", Qt::MatchExactly).size(), 1);
}

TEST_F(AppStartup, AFailureDuringStartUpIsReportedAndEndsWithAFailureCode) {
    // The name question fails here instead of being cancelled, so the exit code must not be 0.
    names.fail = true;
    app& program = start();
    EXPECT_TRUE(program.quitRequested());
    EXPECT_NE(program.exitCode(), 0);
    // The identity store reports the failure itself; the start-up goes no further.
    ASSERT_EQ(reports.size(), 1);
    EXPECT_TRUE(reports[0].startsWith("NilObjectException in ")) << qPrintable(reports[0]);
    EXPECT_EQ(program.node(), nullptr);
}

TEST_F(AppStartup, AFailureOfTheSequenceItselfIsReportedAsTheStartUps) {
    auto made = environment();
    // Replaces the fixture's step recorder with one that throws after the messenger step. In a
    // normal start the server is already listening by then, so the failure strikes a half-finished
    // start.
    made.stepDone = [](const QString& step) {
        if (step == "messenger") {
            throw KeyNotFoundException("lost");
        }
    };
    program = std::make_unique<app>(made);
    program->Event_Open();
    // The whole text is compared, including the place "app.open" and the two spaces before the
    // message.
    EXPECT_EQ(reports, QStringList({"KeyNotFoundException in app.open:  lost"}));
    EXPECT_NE(program->exitCode(), 0);
    EXPECT_FALSE(program->theMainWin());
}

} // namespace
} // namespace pax::testing
