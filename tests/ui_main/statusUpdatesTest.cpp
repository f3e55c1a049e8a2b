// The main window's way of storing, logging and sending a status change, and the Set Status
// flow around it, over the local user Oli's node with Ben and Cal available.

#include "roster/PXTmessenger.h"
#include "roster/rosterData.h"
#include "settings/myFactory.h"
#include "storage/preferences.h"
#include "tests/messenger/MessengerFixture.h"
#include "tests/support/FakeScreens.h"
#include "tests/support/ManualTimers.h"
#include "ui/main/windowMain.h"
#include "ui/main/windowMainContext.h"
#include "ui/main/windowSetStatus.h"

#include <QComboBox>
#include <QPushButton>
#include <QTest>

#include <functional>

namespace pax::testing {
namespace {

// Writes down its log lines and, for each send, the user's data and private note as they are
// stored at that moment; then sends as the program does.
class RecordingRoster : public PXTmessenger {
public:
    RecordingRoster(const QString& dataFolder, TQnode& node, TQmessengerClient* client,
                    randomGetter& random, const timerDriverFactory& timers)
        : PXTmessenger(dataFolder, node, client, random, timers) {}

    // Keeps the level in front of the text, so a test can check both: level 0 and "Ben:\tOut"
    // become "0 Ben:\tOut". The line is not handed on to PXTmessenger.
    void makeLogEntry(const QString& text, qint32 level) override {
        log << QString::number(level) + u' ' + text;
    }
    // Runs at the moment of the send, so what it reads from the directory is what was stored
    // before the messenger did its work. A change stored after the send would show here as the old
    // value, which is how the tests prove the order.
    void sendControlMailUpdateSettingByName(const QString& name) override {
        TQdestinationList& directory = *node().destinationList();
        const auto entry = directory.destination(name);
        // One line holds the name, then status/notes/date, then the private note, as in "Ben
        // Out/desk 4/1700000000 ", where an empty private note leaves a trailing space. A name
        // without an entry gives "none".
        sent << name + u' ' +
                    (entry ? entry->getData(rosterKeys::status) + u'/' +
                                 entry->getData(rosterKeys::notes) + u'/' +
                                 entry->getData(rosterKeys::date)
                           : QStringLiteral("none")) +
                    u' ' + directory.privateNotes().get(name).toText();
        // Recorded first, then sent for real, because the first test also waits for the queued
        // messages.
        PXTmessenger::sendControlMailUpdateSettingByName(name);
    }
    QStringList log, sent;
};

class ScriptedContext : public windowMainContext {
public:
    ScriptedContext(const Clock& clock, PXTmessenger& roster) : m_clock(clock), m_roster(roster) {}
    QString myname() const override { return QStringLiteral("Oli"); }
    const Clock& clock() const override { return m_clock; }
    PXTmessenger* rosterMessenger() const override { return &m_roster; }
    void statusSetMenusChecked() override {}
    bool inBackground() const override { return background; }
    void bringAppToFront(QWidget* window) override {
        calls << (window ? QStringLiteral("front with ") + window->windowTitle()
                         : QStringLiteral("front"));
    }
    // Takes the place of showing the dialog: answer edits the fields and clicks a button, so the
    // caller gets back a dialog that is already answered.
    void runSetStatus(windowSetStatus& dialog) override {
        calls << QStringLiteral("dialog");
        answer(dialog);
    }

    bool background = false;
    std::function<void(windowSetStatus&)> answer = [](windowSetStatus& d) {
        d.cancel_but()->click();
    };
    QStringList calls;

private:
    const Clock& m_clock;
    PXTmessenger& m_roster;
};

class StatusUpdates : public MessengerFixture {
protected:
    StatusUpdates() {
        myFactory::registerFactory();
        messenger = roster;
        see(QStringLiteral("Oli"), QStringLiteral("127.0.0.1"));
        // Both fields start with the date "100", far below the clock's 1700000000, so a date still
        // at "100" proves that no new status or notes were stored.
        directory().changeData("Ben", rosterKeys::status, "In", "100");
        directory().changeData("Ben", rosterKeys::notes, "desk 4", "100");
        // The member now holds the same number as text; change both together.
        context.fakeClock.setUtcSeconds(1700000000);
        window.setContext(&scripted);
    }
    ~StatusUpdates() override { window.setDirectory(nullptr); }

    QString data(const QString& name, const QString& key) { return entry(name)->getData(key); }

    ManualTimers timers;
    // Stands before window and scripted because members are built in the order of declaration and
    // scripted takes a reference to *roster. timers must come earlier still, since its factory
    // goes into the messenger.
    std::shared_ptr<RecordingRoster> roster = TQmessenger::create<RecordingRoster>(
        dataFolder(), *node, &client, random, timers.factory());
    std::shared_ptr<preferences> states = std::make_shared<preferences>(
        folder.path(), nullptr, QStringLiteral("states"), QStringLiteral("prefs"), QString());
    windowMain window{states, &directory(),
                      std::make_shared<FakeScreens>(
                          FakeScreens{{QRect(0, 0, 1024, 768), QRect(0, 22, 1024, 746)}})};
    ScriptedContext scripted{context.fakeClock, *roster};
    const QString now = QStringLiteral("1700000000");
};

TEST_F(StatusUpdates, AQuickChangeStoresLogsAndSendsInThatOrder) {
    window.sendStatus("Ben", "Out", "ignored", false);
    EXPECT_EQ(data("Ben", rosterKeys::notes), "desk 4");
    EXPECT_EQ(roster->log, QStringList({"0 Ben:\tOut"}));
    EXPECT_EQ(roster->sent, QStringList({"Ben Out/desk 4/" + now + " "}))
        << "sent as stored, the notes as they were";
    ASSERT_TRUE(QTest::qWaitFor([&] { return queued().size() == 2; }, 5000)) << "to Ben and Cal";

    roster->sent.clear();
    // No entry is made for an unknown name, but the log line and the send still happen, so the
    // recorder has to cope with a missing entry.
    window.sendStatus("Nobody", "Out", "", true);
    EXPECT_FALSE(entry("Nobody"));
    EXPECT_EQ(roster->log.last(), "0 Nobody:\tOut") << "logged all the same";
    EXPECT_EQ(roster->sent, QStringList({"Nobody none "}));
}

TEST_F(StatusUpdates, AUserWhoTookTheRightsBackIsNotChanged) {
    // noProxy lists, parted by semicolons, the users who may not change Ben. "OLI" must match the
    // local user "Oli" without regard to letter case.
    directory().changeData("Ben", rosterKeys::noProxy, "Cal;OLI", QString());
    window.sendStatus("Ben", "Out", "gone", true);
    EXPECT_EQ(data("Ben", rosterKeys::status), "In");
    EXPECT_EQ(data("Ben", rosterKeys::date), "100");
    EXPECT_TRUE(roster->sent.isEmpty());
    ASSERT_EQ(roster->log.size(), 1);
    EXPECT_TRUE(roster->log[0].startsWith("3 ")) << roster->log[0].toStdString();

    // Oli stands in his own list here, and the change must still go through.
    directory().changeData("Oli", rosterKeys::noProxy, "Oli", QString());
    window.sendStatus("Oli", "Out", "", false);
    EXPECT_EQ(data("Oli", rosterKeys::status), "Out") << "the own status is always his";
}

TEST_F(StatusUpdates, CancelChangesNothing) {
    scripted.answer = [](windowSetStatus& d) {
        d.status_cb()->setEditText("Out");
        d.privateNotes_txt()->setPlainText("note");
        d.cancel_but()->click();
    };
    window.showUpdateStatus("Ben");
    EXPECT_EQ(scripted.calls, QStringList({"dialog"}));
    EXPECT_EQ(data("Ben", rosterKeys::status), "In");
    EXPECT_EQ(directory().privateNotes().get("Ben").toText(), "");
    EXPECT_TRUE(roster->sent.isEmpty());
}

TEST_F(StatusUpdates, APrivateNoteAloneIsStoredAlone) {
    scripted.answer = [](windowSetStatus& d) {
        d.privateNotes_txt()->setPlainText("owes me lunch");
        d.OK_but()->click();
    };
    window.showUpdateStatus("Ben");
    EXPECT_EQ(directory().privateNotes().get("Ben").toText(), "owes me lunch");
    // Storing the note leaves the entry's date at "100": a private note alone causes neither a
    // send nor a log line.
    EXPECT_EQ(data("Ben", rosterKeys::date), "100");
    EXPECT_TRUE(roster->sent.isEmpty());
    EXPECT_TRUE(roster->log.isEmpty());
}

TEST_F(StatusUpdates, BothChangedTheNoteComesFirstThenStatusAndNotesWithOneDate) {
    // In the background the window has to come to the front before the dialog opens, which the
    // order of calls shows.
    scripted.background = true;
    window.setWindowTitle("Paxtell");
    scripted.answer = [](windowSetStatus& d) {
        d.status_cb()->setEditText("Lunch");
        d.privateNotes_txt()->setPlainText("asked twice");
        d.OK_but()->click();
    };
    window.showUpdateStatus("Ben");
    EXPECT_EQ(scripted.calls, QStringList({"front with Paxtell", "dialog"}));
    // The single line already ends with "asked twice", so the note was in the store when the send
    // ran. The notes "desk 4" were not edited and go out again beside the new status, with the new
    // date.
    EXPECT_EQ(roster->sent, QStringList({"Ben Lunch/desk 4/" + now + " asked twice"}));
    EXPECT_EQ(window.findChildren<windowSetStatus*>().size(), 0) << "the dialog is gone";
}

TEST_F(StatusUpdates, ANameWithoutAnEntryOpensNoDialog) {
    window.showUpdateStatus("Nobody");
    EXPECT_TRUE(scripted.calls.isEmpty());
}

} // namespace
} // namespace pax::testing
