/*
 * Checks how the running program reacts to events from its messenger: arriving mail, the start and
 * end of a network scan, and the timed removal of old mail. receive() hands a message straight to
 * the messenger's receiving callback, and the effects are read from the recording player, the
 * attention record, the windows or the envelope store. Settings are changed in the running
 * program's own preferences, so start() comes first; the Bonjour test instead stores its setting
 * beforehand. Clock and timers are moved by hand, so no test waits for real time.
 */
#include "app/sounds.h"
#include "messenger/TQenvelope.h"
#include "net/TQmessage.h"
#include "net/TQserver.h"
#include "node/TQnode.h"
#include "roster/PXTmessenger.h"
#include "roster/autoMailDeleter.h"
#include "settings/VKnetworking.h"
#include "settings/VKprefs.h"
#include "settings/notifyParams.h"
#include "storage/storedHash.h"
#include "tests/app/AppFixture.h"
#include "ui/main/windowMain.h"

namespace pax::testing {
namespace {

// The program running, with a sound of its own for mail and one for alerts in its table, and a
// way to hand its messenger mail as a peer's connection would.
class AppNotifications : public AppFixture {
protected:
    // The sounds are added after the start, to the running program's table. Both play through the
    // fixture's player, so each play leaves its file name and volume there.
    app& startWithSounds() {
        app& program = start();
        program.soundList()->set(QStringLiteral("Mail Sound"),
                                 std::make_shared<soundNX>(player, QStringLiteral("mail.wav"), 0));
        program.soundList()->set(QStringLiteral("Alert Sound"),
                                 std::make_shared<soundNX>(player, QStringLiteral("alert.wav"), 0));
        return program;
    }

    // The program must be running. The record is copied into a new shared object, so the caller
    // may pass a temporary.
    void setNotify(const char* key, const notifyParams& params) {
        program->prefs()->set(QString::fromLatin1(key),
                              Variant(std::make_shared<notifyParams>(params)));
    }

    // Delivers a message of the type, written by orig, to the running program's messenger.
    std::shared_ptr<TQenvelope> receive(const QString& type, const QString& orig,
                                        bool delayed = false) {
        TQmessage message;
        // The ids run m1, m2 and so on within a test, which lets a test name an earlier message
        // later.
        const QString id = QStringLiteral("m%1").arg(++m_received);
        message.set(QStringLiteral("id"), id);
        message.set(QStringLiteral("VKtype"), type);
        message.set(QStringLiteral("orig"), orig);
        message.set(QStringLiteral("from"), orig);
        message.set(QStringLiteral("to"), program->node()->myname());
        message.set(QStringLiteral("date"), double(clock.utcSeconds()));
        if (delayed) {
            // A delivery time one minute ahead of the test's clock makes this a message that is
            // still held back.
            message.set(QStringLiteral("Mdelay"), double(clock.utcSeconds() + 60));
        }
        program->messenger()->TQreceiverClientReceiveMessage(message, QStringLiteral("msg"), false,
                                                             false);
        // Looks up what the messenger stored under the message's id, so the caller sees the flag
        // and status given on arrival and not the values sent.
        return program->messenger()->envelopeStore().get(id).objectAs<TQenvelope>();
    }

    QStringList playedFiles() const {
        QStringList files;
        for (const auto& [path, volume] : player.played) {
            files.append(QStringLiteral("%1 %2").arg(path).arg(volume));
        }
        return files;
    }

private:
    int m_received = 0;
};

TEST_F(AppNotifications, EachTypeSoundsAsItsSettingSaysAndControlMailSoundsNothing) {
    startWithSounds();
    // Of the four switches, the second asks for attention, the third opens the roster and the
    // fourth plays the sound, as the tests here use them; then come the sound's name and its
    // volume. The name "mail sound" finds the table's "Mail Sound", so case does not matter.
    setNotify("notifyMail", notifyParams(false, false, false, true, "mail sound", 30));
    setNotify("notifyAlert", notifyParams(false, false, false, true, "Alert Sound", 70));
    struct Case {
        const char* type;
        QStringList played;
    };
    // The types "mail" and "ret" both follow notifyMail, and "Alert" follows notifyAlert despite
    // its capital. The types "ctrl" and "other" have no setting and stay silent.
    const Case cases[] = {{"mail", {"mail.wav 30"}},
                          {"ret", {"mail.wav 30"}},
                          {"Alert", {"alert.wav 70"}},
                          {"ctrl", {}},
                          {"other", {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        player.played.clear();
        receive(QString::fromLatin1(c.type), QStringLiteral("Ben"));
        EXPECT_EQ(playedFiles(), c.played);
    }

    // A setting that holds no record, a silenced one and an unknown sound notify nobody.
    player.played.clear();
    program->prefs()->set(QStringLiteral("notifyAlert"), Variant(QStringLiteral("loud")));
    receive(QStringLiteral("alert"), QStringLiteral("Ben"));
    setNotify("notifyMail", notifyParams(false, false, false, false, "Mail Sound", 30));
    receive(QStringLiteral("mail"), QStringLiteral("Ben"));
    // The sound is looked up by its name in the table, so a text that looks like a path finds
    // nothing and plays nothing.
    setNotify("notifyMail", notifyParams(false, false, false, true, "../mail.wav", 30));
    receive(QStringLiteral("mail"), QStringLiteral("Ben"));
    EXPECT_TRUE(player.played.empty());
    EXPECT_TRUE(attention.calls.isEmpty());
}

TEST_F(AppNotifications, AttentionIsAskedInTheBackgroundOnceUntilTheProgramIsActivated) {
    app& program = startWithSounds();
    setNotify("notifyMail", notifyParams(false, true, false, false, QString(), 0));
    receive(QStringLiteral("mail"), QStringLiteral("Ben"));
    EXPECT_TRUE(attention.calls.isEmpty()) << "the program is active";

    program.Event_Deactivate();
    receive(QStringLiteral("mail"), QStringLiteral("Ben"));
    receive(QStringLiteral("ret"), QStringLiteral("Ben"));
    // Two messages of different types came in the background, yet one request stands for both
    // until the program is activated.
    EXPECT_EQ(attention.calls, QStringList({"install"}));
    receive(QStringLiteral("ctrl"), QStringLiteral("Ben"));
    program.Event_Activate();
    program.Event_Deactivate();
    receive(QStringLiteral("mail"), QStringLiteral("Ben"));
    // The second "install" shows that activation took the first request back and let a new one be
    // made. The control mail received before the activation left no trace in the list.
    EXPECT_EQ(attention.calls, QStringList({"install", "remove", "install"}));
    EXPECT_TRUE(program.attentionPending());
}

TEST_F(AppNotifications, OpenBringsBackTheHiddenRoster) {
    app& program = startWithSounds();
    // With this setting off, going to the background hides the roster. It has to be set before the
    // deactivation, and the ASSERT below confirms that the roster is really hidden.
    program.prefs()->set(QStringLiteral("showFloaterGloabally"), Variant(false));
    program.Event_Deactivate();
    ASSERT_FALSE(program.theMainWin()->isVisible());
    setNotify("notifyAlert", notifyParams(false, false, true, false, QString(), 0));
    // The mail comes first, while the roster is still hidden; after the alert has opened it, this
    // check could no longer tell anything.
    receive(QStringLiteral("mail"), QStringLiteral("Ben"));
    EXPECT_FALSE(program.theMainWin()->isVisible()) << "mail has no setting to open";
    receive(QStringLiteral("alert"), QStringLiteral("Ben"));
    EXPECT_TRUE(program.theMainWin()->isVisible());
}

TEST_F(AppNotifications, MailToOneselfIsFlaggedAndReadUnlessHeldBack) {
    startWithSounds();
    struct Case {
        const char* orig;
        bool delayed;
        bool flagged;
        const char* status;
    };
    // The program runs as Ann. The writer's name is compared without regard to case, but as a
    // whole: "aNN" is oneself and "Anne" is not. Own mail gets the flag either way, while the
    // status "6" is given only if it is not delayed; otherwise it stays "0".
    const Case cases[] = {{"Ann", false, true, "6"},
                          {"aNN", false, true, "6"},
                          {"Ann", true, true, "0"},
                          {"Ben", false, false, "0"},
                          {"Anne", false, false, "0"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 delayed %2").arg(c.orig).arg(c.delayed).toStdString());
        const auto stored = receive(QStringLiteral("mail"), QString::fromLatin1(c.orig), c.delayed);
        ASSERT_TRUE(stored);
        EXPECT_EQ(stored->hasFlag(QStringLiteral("t")), c.flagged);
        EXPECT_EQ(stored->status, QString::fromLatin1(c.status));
    }
    // These are the ids of the first two rows, the own mail that was marked as read at once.
    EXPECT_FALSE(program->TQmessengerClientCancelAutoDelete({"m1", "m2"}));
}

TEST_F(AppNotifications, BonjourStartsAtTheFirstScanEndOnlyWhileTheUserWantsIt) {
    for (const bool wanted : {true, false}) {
        SCOPED_TRACE(wanted);
        // Stored before start(), because the program takes it up as it starts; each round
        // therefore runs a program of its own and stops it at the end.
        VKnetworking(dataFolder()).setSave(QStringLiteral("useRendezvous"), Variant(wanted));
        app& program = start();
        program.TQmessengerClientNetworkScanStarting();
        EXPECT_TRUE(program.theMainWin()->scanning());
        EXPECT_FALSE(program.server()->bonjourHandler());
        program.TQmessengerClientNetworkScanFinished();
        EXPECT_FALSE(program.theMainWin()->scanning());
        EXPECT_EQ(program.server()->bonjourHandler() != nullptr, wanted);
        // The mark is cleared even when Bonjour is not wanted, so the first scan end settles the
        // matter and later ones find nothing to do.
        EXPECT_FALSE(program.startBonjourAfterScan);

        // A later scan end leaves Bonjour as it is, even after it was stopped.
        program.server()->stopBonjour();
        program.TQmessengerClientNetworkScanStarting();
        program.TQmessengerClientNetworkScanFinished();
        EXPECT_FALSE(program.server()->bonjourHandler());
        stop();
    }
}

TEST_F(AppNotifications, OldMailOfTheSentAndReceivedFoldersGoesFiveMinutesAfterStartThenTwiceADay) {
    app& program = start();
    storedHash& envelopes = program.messenger()->envelopeStore();
    // Stores an envelope written age seconds before the test clock's present time, in the given
    // folder.
    const auto put = [&](const char* id, qint32 folder, qint64 age) {
        auto envelope = std::make_shared<TQenvelope>(QString::fromLatin1(id), QStringLiteral("Ben"),
                                                     double(clock.utcSeconds() - age),
                                                     QStringLiteral("hi"), folder, false);
        envelopes.set(envelope->id, Variant(envelope));
    };
    // 500 hours are 1,800,000 seconds. The envelopes lie ten seconds to either side of that age,
    // so a limit off by more than this would fail.
    const qint64 limit = 500 * 3600;
    // This one is past the limit too, but in folder 1, which the deleter must leave alone.
    put("old1", 1, limit + 10);
    put("old2", 2, limit + 10);
    put("old3", 3, limit + 10);
    put("young2", 2, limit - 10);
    put("young3", 3, limit - 10);

    // The timer is recognised by its period and by being armed. Should several match, the last is
    // taken.
    ManualTimers::Driver* deleter = nullptr;
    for (std::size_t i = 0; i < timers.count(); ++i) {
        if (timers.at(i).armed && timers.at(i).periodMs == autoMailDeleter::firstDelay) {
            deleter = &timers.at(i);
        }
    }
    ASSERT_TRUE(deleter);
    EXPECT_FALSE(deleter->repeating);
    deleter->fire();
    for (const char* id : {"old2", "old3"}) {
        EXPECT_FALSE(envelopes.defined(QString::fromLatin1(id))) << id;
    }
    for (const char* id : {"old1", "young2", "young3"}) {
        EXPECT_TRUE(envelopes.defined(QString::fromLatin1(id))) << id;
    }
    // The timer does not repeat by itself, so each run has to arm it again, now with the longer
    // delay.
    EXPECT_TRUE(deleter->armed);
    EXPECT_EQ(deleter->periodMs, autoMailDeleter::laterDelay);

    // The young envelopes were ten seconds short of the limit. Twenty seconds later they are ten
    // seconds past it, and the second run removes them.
    clock.advanceSeconds(20);
    deleter->fire();
    EXPECT_FALSE(envelopes.defined(QStringLiteral("young2")));
    EXPECT_FALSE(envelopes.defined(QStringLiteral("young3")));
    EXPECT_TRUE(envelopes.defined(QStringLiteral("old1")));
}

} // namespace
} // namespace pax::testing
