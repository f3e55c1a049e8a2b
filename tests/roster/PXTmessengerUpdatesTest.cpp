/*
 * Checks how a roster messenger applies control mails and name lists from other nodes: whose news
 * is taken, what is stored, logged, saved and announced, and what is refused. The tests put the
 * directory into a known state, build a mail with update, nameList or controlMail, hand it to
 * receive and read back the directory and the recorders. Calls to send, push, scan or play a sound
 * end in lists and counters, so nothing of that kind leaves the test. receive clears the event
 * list and notes the write count, so saves and refreshed speak of the latest mail alone. Log text,
 * sounds and recorded calls pile up until a test clears them or takes a difference.
 */
#include "core/aHash.h"
#include "net/TQmessage.h"
#include "node/TQdestination.h"
#include "node/TQdestinationList.h"
#include "roster/PXTmessenger.h"
#include "roster/fullUpdateCoalescer.h"
#include "roster/rosterData.h"
#include "roster/rosterNotifier.h"
#include "settings/notifyParams.h"
#include "storage/preferences.h"
#include "tests/messenger/MessengerFixture.h"
#include "tests/node/RecordingStatusClient.h"
#include "tests/support/ManualTimers.h"

#include <QRegularExpression>

#include <stdexcept>

namespace pax {
namespace {

// A roster messenger that writes down what it would send, push, requeue or scan.
class UpdatingRoster : public PXTmessenger {
public:
    // Keeps only the name asked for. An empty name stands for the local user's full update, so a
    // full update shows up in the list as an empty string.
    void sendControlMailUpdateSettingByName(const QString& name) override { updates.append(name); }
    // The flag is dropped; what the tests look at is the user left out of the push, who should be
    // the sender of the update just applied.
    void sendEntireNameList(bool, const QString& nameLeftOut) override {
        pushes.append(nameLeftOut);
    }
    void reQueueMessages() override { ++requeues; }
    void scanNetwork() override { ++scans; }
    // Replaces the real work on the lists, so a test sees that the messenger asked for it and
    // under which name, while the users' stored lists stay as they were.
    void removeFromDoNotProxyLists(const QString& name) override {
        // Thrown before the name is recorded, so a failed call leaves no trace in unproxied. It
        // stands for an error in the middle of applying a deletion.
        if (failToUnproxy) {
            throw std::runtime_error("lists unreadable");
        }
        unproxied.append(name);
    }

    QStringList updates, pushes, unproxied;
    int requeues = 0;
    int scans = 0;
    bool failToUnproxy = false;

protected:
    // TQmessenger::create builds the object, so TQmessenger needs access to the constructors taken
    // over from PXTmessenger, which are not for general use.
    friend class TQmessenger;
    using PXTmessenger::PXTmessenger;
};

// Plays the part of the desktop: the tests set background and pending as the messenger is to find
// them, and read sounds and requests to see what it did.
class RecordingNotifier : public rosterNotifier {
public:
    // Name and volume go into one string, "Glass@40" for Glass at 40, so a single list comparison
    // checks the sound, its volume and how often it was played.
    void playNamedSound(const QString& sound, qint32 volume) override {
        sounds.append(QStringLiteral("%1@%2").arg(sound).arg(volume));
    }
    bool inBackground() const override { return background; }
    bool attentionPending() const override { return pending; }
    void requestAttention() override {
        ++requests;
        // A request stays pending, as nothing here ever answers it. A test that wants a second
        // request must set pending back to false first.
        pending = true;
    }

    QStringList sounds;
    bool background = false;
    bool pending = false;
    int requests = 0;
};

using RosterValues = std::initializer_list<std::pair<const QString*, const char*>>;

// Oli's node (Ben and Cal seen, Ben's roster data held) with an UpdatingRoster, a recording
// notifier, main settings for the notification choices and a recording directory observer.
class RosterUpdatesTest : public testing::MessengerFixture {
protected:
    // The order matters: the roster comes first, then its settings and notifier, and the observer
    // is registered before the users get their data. Ben starts with a full set of roster data,
    // Oli with a status and an open new-users rule, Cal with none set here.
    RosterUpdatesTest() {
        roster = TQmessenger::create<UpdatingRoster>(dataFolder(), *node, &client, random,
                                                     timers.factory());
        // The fixture's own helpers work through messenger, so they must reach this roster and not
        // another one.
        messenger = roster;
        settings =
            std::make_unique<preferences>(folder.path(), nullptr, QStringLiteral("preferences"),
                                          QStringLiteral("prefs"), QString());
        roster->setSettingsStores(settings.get(), nullptr);
        roster->setNotifier(&notifier);
        directory().registerDestinationStatusClient(&observer);
        setRoster(QStringLiteral("Oli"), {{&rosterKeys::status, "In"},
                                          {&rosterKeys::date, "1700000000"},
                                          {&rosterKeys::newUsers, "1"}});
        setRoster(QStringLiteral("Ben"), {{&rosterKeys::status, "In"},
                                          {&rosterKeys::notes, "desk"},
                                          {&rosterKeys::date, "1700000000"},
                                          {&rosterKeys::choices, "In;Out"},
                                          {&rosterKeys::noProxy, "Cal"},
                                          {&rosterKeys::newUsers, "1"}});
        see(QStringLiteral("Sam"), QStringLiteral("127.0.0.5"));
        // The flag "s" marks a server. Sam is thereby the sender to use when a test needs a list
        // or mail from a server, and Cal the one for a client.
        entry(QStringLiteral("Sam"))->flags = QStringLiteral("s");
    }
    // The directory belongs to the base fixture and outlives this class's members, so it must let
    // go of the observer before the observer is destroyed.
    ~RosterUpdatesTest() override { directory().unregisterDestinationStatusClient(&observer); }

    // Replaces a user's roster data as a whole. Keys not named in values are gone afterwards and
    // read as empty, which several tests rely on. The user must already be in the directory, as
    // the entry is used without a check.
    void setRoster(const QString& name, RosterValues values) {
        const auto user = entry(name);
        user->clearData();
        for (const auto& [key, value] : values) {
            user->setData(*key, QString::fromUtf8(value));
        }
    }
    // Stores the choice under a key made of a fixed prefix and the user's name,
    // "notifyStatusChangeBen" for Ben. The sound with its volume and the icon, which asks for
    // attention, can be chosen apart from each other.
    void notifyOn(const QString& name, const QString& sound, qint32 volume, bool icon) {
        settings->set_(
            QStringLiteral("notifyStatusChange") + name,
            Variant(std::make_shared<notifyParams>(false, icon, false, true, sound, volume)));
    }
    // A "settingsByName" for user; a full update when choices is given.
    std::shared_ptr<TQmessage> update(const QString& user, const QString& from, const QString& orig,
                                      const QString& date, const QString& status,
                                      const QString& notes = {},
                                      std::optional<QStringList> rules = std::nullopt) {
        // from is the node that hands the mail over and orig the user who wrote it. They differ
        // for a relayed mail, and the tests set them apart because status and rules depend on
        // different ones.
        auto mail = controlMail(QStringLiteral("settingsByName"), from, orig);
        mail->set(QStringLiteral("PXTname"), user);
        mail->set(QStringLiteral("PXTstatus"), status);
        mail->set(QStringLiteral("PXTnotes"), notes);
        mail->set(QStringLiteral("PXTstatusNotesDate"), date);
        // Without rules the three fields are absent, not empty, and that is what makes the mail a
        // short update. With rules all three are set; a list shorter than three gives empty text
        // for the rest.
        if (rules) {
            mail->set(QStringLiteral("PXTstatusChoices"), rules->value(0));
            mail->set(QStringLiteral("PXTDoNotProxyList"), rules->value(1));
            mail->set(QStringLiteral("PXTnewUsersNoProxy"), rules->value(2));
        }
        return mail;
    }
    // One user as another node's list holds him, seen by that node secondsAfterNow later.
    std::shared_ptr<TQdestination> listed(const QString& name, RosterValues values,
                                          bool available = true, double seenAfterNow = -1) {
        auto user = std::make_shared<TQdestination>(name, QString(), QStringLiteral("2.0.1"),
                                                    QString(), double(now()));
        user->TCPIPdest().setAvailable(available);
        // Unlike the addresses the users have in this directory, so a test can tell whether an
        // address was taken from a list or the node's own was kept.
        user->TCPIPdest().setIpAddr(QStringLiteral("127.0.0.9"));
        // A negative value, the default, becomes 0: the sender never saw the user himself and only
        // passes on what he heard. Zero or more gives a sighting that many seconds after the
        // present fake time.
        user->lastTimeSeenByMe = seenAfterNow < 0 ? 0 : double(now()) + seenAfterNow;
        for (const auto& [key, value] : values) {
            user->setData(*key, QString::fromUtf8(value));
        }
        return user;
    }
    // Hands a mail to the roster as the receiver would and returns the result, which the tests
    // expect to be empty. An empty result means the mail was accepted, not that it changed
    // something: refused and ignored updates give it too.
    QString receive(TQmessage& mail) {
        // Both marks are set before the mail is handled, so what the test's own preparation wrote
        // or announced is not counted as an effect of the mail.
        m_writesBefore = writer->writes;
        events.clear();
        return testing::acceptedResult(
            roster->TQreceiverClientReceiveMessage(mail, QStringLiteral("msg"), false, false));
    }
    // Writes since the latest receive. Before the first receive the mark is 0, so it would count
    // the writes made while the fixture was set up as well.
    int saves() const { return writer->writes - m_writesBefore; }
    // The observers heard of a change: a refresh of the whole table or one user's data.
    bool refreshed() const {
        return events.contains(QStringLiteral("refresh ")) ||
               !events.filter(QRegularExpression(QStringLiteral("^data "))).isEmpty();
    }
    QString data(const QString& name, const QString& key) { return entry(name)->getData(key); }
    // Counts a user's lines over the whole log so far, hence the before and after counts in the
    // tests. The tab in front of the name keeps "Ben" from matching the end of a longer name.
    qsizetype rosterLines(const QString& name) const {
        return net.text().count(u'\t' + name + QStringLiteral(":\t"));
    }

    ManualTimers timers;
    std::shared_ptr<UpdatingRoster> roster;
    std::unique_ptr<preferences> settings;
    RecordingNotifier notifier;
    // Declared before observer, which writes into it, so it is there for as long as the observer
    // is.
    QStringList events;
    testing::RecordingStatusClient observer{events};

private:
    int m_writesBefore = 0;
};

// --- settingsByName ----------------------------------------------------------------------------

TEST_F(RosterUpdatesTest, AStatusIsTakenWhenLaterAsTextAndItsAuthorMaySetIt) {
    // With a sound chosen for Ben, a status change that is taken must be heard, and silence in a
    // case shows that there was none.
    notifyOn(QStringLiteral("Ben"), QStringLiteral("Glass"), 40, false);
    const QStringList rules{"A;B", "Dan", "0"};
    // Ben holds "In", "desk" of date "17", the choices "In;Out", and Cal on his list.
    const struct {
        // Two questions are kept apart. Status and note need a later date and an author, orig, who
        // is not on Ben's list: Sam may relay Ben's news but not Cal's. The rules are taken only
        // when Ben himself hands the mail over, so Dan's full update and the one relayed by Sam
        // leave "In;Out", while Ben's own brings "A;B" even with an equal date.
        const char* what;
        const char* mail[5]; // from, orig, date, status, notes
        bool full;
        const char* after[4]; // Ben's status, notes, date, choices
        // Heard only when the status text itself changes: "same status" moves the date from 17 to
        // 18 and replaces the note, yet stays silent.
        bool sound = false;   // Glass played for a taken status change
    } cases[] = {
        {"equal date", {"Ben", "Ben", "17", "Out", ""}, false, {"In", "desk", "17", "In;Out"}},
        {"later date", {"Ben", "Ben", "18", "Out", ""}, false, {"Out", "", "18", "In;Out"}, true},
        {"9 after 17", {"Ben", "Ben", "9", "Out", "x"}, false, {"Out", "x", "9", "In;Out"}, true},
        {"same status", {"Ben", "Ben", "18", "In", "x"}, false, {"In", "x", "18", "In;Out"}},
        {"author listed", {"Cal", "Cal", "18", "Out", ""}, false, {"In", "desk", "17", "In;Out"}},
        {"not listed", {"Dan", "Dan", "18", "Out", ""}, true, {"Out", "", "18", "In;Out"}, true},
        {"own full update", {"Ben", "", "17", "In", "desk"}, true, {"In", "desk", "17", "A;B"}},
        {"full, relayed", {"Sam", "Ben", "18", "Out", ""}, true, {"Out", "", "18", "In;Out"}, true},
        {"relayed, listed", {"Sam", "Cal", "18", "Out", ""}, false, {"In", "desk", "17", "In;Out"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Ben is put back for each case, so no case builds on what the one before it took. Cal on
        // the list is what the two refused authorship cases turn on.
        setRoster(QStringLiteral("Ben"), {{&rosterKeys::status, "In"},
                                          {&rosterKeys::notes, "desk"},
                                          {&rosterKeys::date, "17"},
                                          {&rosterKeys::choices, "In;Out"},
                                          {&rosterKeys::noProxy, "Cal"}});
        notifier.sounds.clear();
        const qsizetype linesBefore = rosterLines(QStringLiteral("Ben"));
        QStringList mail;
        for (const char* value : c.mail) {
            mail.append(QString::fromUtf8(value));
        }
        EXPECT_EQ(receive(*update(QStringLiteral("Ben"), mail[0], mail[1], mail[2], mail[3],
                                  mail[4], c.full ? std::optional(rules) : std::nullopt)),
                  "");

        const QString ben = QStringLiteral("Ben");
        EXPECT_EQ((QStringList{data(ben, rosterKeys::status), data(ben, rosterKeys::notes),
                               data(ben, rosterKeys::date), data(ben, rosterKeys::choices)}),
                  (QStringList{c.after[0], c.after[1], c.after[2], c.after[3]}));
        // The date moves only together with status and note, so a date other than the "17" set
        // above tells that they were taken. Each taking adds one roster line to the log, even when
        // the status text is the same.
        const bool taken = data(ben, rosterKeys::date) != "17";
        EXPECT_EQ(rosterLines(ben) - linesBefore, taken ? 1 : 0);
        EXPECT_EQ(notifier.sounds, c.sound ? QStringList{"Glass@40"} : QStringList{});
        // The user himself handing his mail over counts as a change, whatever it holds.
        const bool changed = taken || mail[0] == ben;
        EXPECT_EQ(events, changed ? QStringList{"data Ben"} : QStringList{})
            << "the observers hear of Ben alone, never of the whole table";
        EXPECT_EQ(saves(), changed ? 1 : 0);
    }
    // The last case set Ben up without this key and its mail carries no rules, so nothing may have
    // filled it in.
    EXPECT_EQ(data(QStringLiteral("Ben"), rosterKeys::newUsers), "");
    EXPECT_TRUE(roster->pushes.isEmpty()) << "a client pushes nothing";
}

// A value no peer of ours writes is refused whole: nothing of the mail is taken, and the refusal
// is logged; a date far ahead is taken as a moment from now, so it cannot freeze the status.
TEST_F(RosterUpdatesTest, AnUpdateWithABadDateOrValueIsRefusedWholeAndAFarDateIsBroughtBack) {
    // Each case starts from an update that would be taken whole, from Ben himself, with a later
    // date and all rules, and spoils one field. Status, date and choices must then all be as
    // before, even when the bad field is only the note or the list.
    const QString ben = QStringLiteral("Ben");
    const struct {
        const char* what;
        const char* field;
        Variant value;
    } cases[] = {
        {"a date of letters", "PXTstatusNotesDate", QStringLiteral("abc")},
        {"a signed date", "PXTstatusNotesDate", QStringLiteral("+1700000001")},
        {"a date as a number", "PXTstatusNotesDate", Variant(1700000001.0)},
        {"a status as a number", "PXTstatus", Variant(qint32(7))},
        {"a note as a colour", "PXTnotes", Variant(Color{1, 2, 3})},
        {"choices as an object", "PXTstatusChoices", Variant(std::make_shared<TQdestination>())},
        {"a NUL in the status", "PXTstatus", QStringLiteral("O") + QChar(0) + QStringLiteral("ut")},
        {"a status too long", "PXTstatus", QString(rosterLimits::maxStatus + 1, u's')},
        {"a note too long", "PXTnotes", QString(rosterLimits::maxText + 1, u'n')},
        {"a list too long", "PXTDoNotProxyList", QString(rosterLimits::maxText + 1, u'p')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto mail = update(ben, ben, ben, QStringLiteral("1700000001"), QStringLiteral("Out"),
                           QStringLiteral("away"), QStringList{"A;B", "", "0"});
        // Overwrites the good value after the mail is complete, so the field can hold a type or a
        // length that update itself would not produce.
        mail->set(QString::fromLatin1(c.field), c.value);
        EXPECT_EQ(receive(*mail), "");
        EXPECT_EQ(data(ben, rosterKeys::status), "In");
        EXPECT_EQ(data(ben, rosterKeys::date), "1700000000");
        EXPECT_EQ(data(ben, rosterKeys::choices), "In;Out");
        EXPECT_EQ(saves(), 0);
        EXPECT_TRUE(
            net.text().contains(QStringLiteral("Refused a roster update for Ben from Ben: ") +
                                QString::fromLatin1(c.field)));
    }
    EXPECT_EQ(receive(*update(ben, ben, ben, QStringLiteral("9999999999"), QStringLiteral("Out"),
                              QString(rosterLimits::maxText, u'n'))),
              "");
    EXPECT_EQ(data(ben, rosterKeys::status), "Out") << "a note at its bound is taken";
    // A date ahead of the clock is cut to 300 seconds from now. Kept as 9999999999 it would be
    // later than any date Ben could honestly send for centuries.
    EXPECT_EQ(data(ben, rosterKeys::date), QString::number(now() + 300));
    // One second more than the 300 by which the held date lies ahead: with the clock at T the held
    // date is T + 300 and the next update carries T + 301, which is later.
    context.fakeClock.advanceSeconds(301);
    receive(*update(ben, ben, ben, QString::number(now()), QStringLiteral("Back")));
    EXPECT_EQ(data(ben, rosterKeys::status), "Back") << "the status is not frozen";
}

// The node's own flag "s" makes it a server, the one difference from the cases above, where an
// applied update is pushed to nobody. Ben is left out of the push because he has the news already.
// Applying an update must neither requeue messages nor scan the network.
TEST_F(RosterUpdatesTest, AServerPushesAnAppliedUpdateToAllButItsSender) {
    node->myFlagsSet(QStringLiteral("s"));
    receive(*update(QStringLiteral("Ben"), QStringLiteral("Ben"), QStringLiteral("Ben"),
                    QStringLiteral("1700000001"), QStringLiteral("Out")));
    EXPECT_EQ(roster->pushes, QStringList{"Ben"});
    EXPECT_EQ(roster->requeues, 0);
    EXPECT_EQ(roster->scans, 0);
}

TEST_F(RosterUpdatesTest, AnUpdateForAnUnknownOrUnusableNameIsAcceptedAndIgnored) {
    // Zed must stay first. The log is never cleared, so the check that a usable name brings no
    // "unusable" line holds only while no unusable name has come before it.
    for (const char* name : {"Zed", "", "Ben;Cal", "a:b", "a/b", "Ben\x01"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(receive(*update(QString::fromLatin1(name), QStringLiteral("Cal"),
                                  QStringLiteral("Cal"), QStringLiteral("1800000000"),
                                  QStringLiteral("Out"), QString(), QStringList{"A", "", "0"})),
                  "");
        EXPECT_EQ(saves(), 0);
        EXPECT_FALSE(refreshed());
        // Zed is the only well-formed name here. For the empty string the first character is the
        // terminating zero, so it counts as unusable without a case of its own.
        const bool usable = *name == 'Z';
        EXPECT_EQ(net.text().contains(QStringLiteral("Ignored the unusable name")), !usable);
    }
    // An update alone does not bring a user into the directory, even when it is a full one with
    // all the rules.
    EXPECT_FALSE(directory().defined(QStringLiteral("Zed")));
    EXPECT_TRUE(net.has(QStringLiteral("PXTmessenger"),
                        QStringLiteral("Ignored a status update for the unknown user \"Zed\"")))
        << "dropped, but not in silence";
    EXPECT_EQ(data(QStringLiteral("Ben"), rosterKeys::status), "In");
    EXPECT_TRUE(notifier.sounds.isEmpty());
}

// --- first roster data and the new-users rule --------------------------------------------------

TEST_F(RosterUpdatesTest, AUsersFirstDataIsTakenWhoeverSentItWithBothNewUsersRules) {
    // Sound, icon and an application in the background: all that is needed for a notification is
    // there, so the silence checked below comes from the data being Dan's first.
    notifyOn(QStringLiteral("Dan"), QStringLiteral("Glass"), 40, true);
    notifier.background = true;
    const struct {
        // A new-users rule of "0" puts the other side on one's list. Dan's "0" turns his empty
        // list into "Oli"; Oli's "0" turns "Ben" into "Ben;Dan" and calls for one full update, as
        // Oli's own data changed. Names are compared without regard to case, so "Ben;oli" gets no
        // second entry, and a name already listed causes no update.
        const char *what, *danRule, *danList, *oliRule, *oliList;
        const char *danListAfter, *oliListAfter;
        int fullUpdates;
    } cases[] = {
        {"both rules open", "1", "Ben", "1", "", "Ben", "", 0},
        {"his rule: me on his list once", "0", "", "1", "Ben", "Oli", "Ben", 0},
        {"already on his list", "0", "Ben;oli", "1", "", "Ben;oli", "", 0},
        {"my rule: him on my list", "1", "", "0", "Ben", "", "Ben;Dan", 1},
        {"already on my list", "1", "", "0", "Dan;Ben", "", "Dan;Ben", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Deleting and meeting Dan again is what makes him a user without data; an entry kept from
        // the case before would already have some.
        directory().deleteKey(QStringLiteral("Dan"));
        see(QStringLiteral("Dan"), QStringLiteral("127.0.0.4"));
        // The round of full updates his sighting began ends, so his first data may start one.
        timers.fireArmed(fullUpdateCoalescer::windowMilliseconds);
        timers.fireArmed(fullUpdateCoalescer::windowMilliseconds);
        ASSERT_FALSE(entry(QStringLiteral("Dan"))->hasDataMap());
        setRoster(QStringLiteral("Oli"),
                  {{&rosterKeys::newUsers, c.oliRule}, {&rosterKeys::noProxy, c.oliList}});
        // Meeting Dan can itself ask for full updates. They are dropped here so that only those
        // caused by his first data are counted.
        roster->updates.clear();
        const qsizetype linesBefore = rosterLines(QStringLiteral("Dan"));

        // Written by Cal, who is on the list Dan brings: the first data is taken all the same.
        receive(*update(
            QStringLiteral("Dan"), QStringLiteral("Cal"), QStringLiteral("Cal"),
            QStringLiteral("1700000005"), QStringLiteral("Out"), QStringLiteral("away"),
            QStringList{"In;Out", QString::fromLatin1(c.danList), QString::fromLatin1(c.danRule)}));
        const QString dan = QStringLiteral("Dan");
        EXPECT_EQ((QStringList{data(dan, rosterKeys::status), data(dan, rosterKeys::notes),
                               data(dan, rosterKeys::date), data(dan, rosterKeys::choices),
                               data(dan, rosterKeys::newUsers)}),
                  (QStringList{"Out", "away", "1700000005", "In;Out", c.danRule}));
        EXPECT_EQ(data(dan, rosterKeys::noProxy), c.danListAfter);
        EXPECT_EQ(data(QStringLiteral("Oli"), rosterKeys::noProxy), c.oliListAfter);
        // Builds a list of as many empty names as updates are expected: none gives an empty list,
        // one gives a single empty string, the mark of a full update.
        EXPECT_EQ(roster->updates, QStringList(c.fullUpdates, QString()));
        EXPECT_EQ(rosterLines(dan) - linesBefore, 1);
        EXPECT_EQ(saves(), 1);
        EXPECT_TRUE(notifier.sounds.isEmpty()) << "first data is no change to tell about";
        EXPECT_EQ(notifier.requests, 0);
    }
}

// Oli's entry differs from the others in two ways: a peer's full update never sets his rules, even
// when the entry holds no data at all, and setting up another user must work while the entry does
// not exist.
TEST_F(RosterUpdatesTest, TheLocalUsersOwnEntryIsNeverNeededNorSetUpFromAPeer) {
    // An own entry without roster data takes a peer's status, never his rules for it.
    entry(QStringLiteral("Oli"))->clearData();
    receive(*update(QStringLiteral("Oli"), QStringLiteral("Ben"), QStringLiteral("Ben"),
                    QStringLiteral("1700000005"), QStringLiteral("Out"), QStringLiteral("ill"),
                    QStringList{"X", "Ben", "0"}));
    const QString oli = QStringLiteral("Oli");
    EXPECT_EQ(data(oli, rosterKeys::status), "Out");
    EXPECT_EQ(data(oli, rosterKeys::notes), "ill");
    // Joined into one text, so a single comparison shows that all three rules stayed empty
    // although the mail carried "X", "Ben" and "0".
    EXPECT_EQ(data(oli, rosterKeys::choices) + data(oli, rosterKeys::noProxy) +
                  data(oli, rosterKeys::newUsers),
              "");

    // Without an own entry the local rule reads as open.
    directory().deleteKey(oli);
    roster->updates.clear(); // those that meeting the users sent
    // Reading Oli's rule finds no entry here. Cal must get his status all the same, with no full
    // update sent, no report shown and no quit asked for.
    roster->setUpNewDest(*entry(QStringLiteral("Cal")), "1700000005", "Out", "", "", "1", "");
    EXPECT_EQ(data(QStringLiteral("Cal"), rosterKeys::status), "Out");
    EXPECT_TRUE(roster->updates.isEmpty());
    EXPECT_TRUE(reports.shownReports.isEmpty());
    EXPECT_TRUE(reports.quitCodes.empty());
}

// --- notifications -----------------------------------------------------------------------------

TEST_F(RosterUpdatesTest, OneHandlingPlaysEachSoundOnceLoudestAndAsksAttentionOnlyInTheBack) {
    see(QStringLiteral("Dan"), QStringLiteral("127.0.0.4"));
    see(QStringLiteral("Eve"), QStringLiteral("127.0.0.6"));
    for (const char* name : {"Cal", "Dan", "Eve"}) {
        // No date is held, so the dates in the first round's list are later for these three, and
        // "In" makes that round's "Out" a change.
        setRoster(QString::fromLatin1(name), {{&rosterKeys::status, "In"}});
    }
    // Three users share one sound in two spellings, at 30, 80 and 50, and one list changes all of
    // them: it is played once, at 80. Pop has volume 0 and is not played at all. Ben and Eve both
    // want the icon, yet one list makes at most one request.
    notifyOn(QStringLiteral("Ben"), QStringLiteral("Glass"), 30, true);
    notifyOn(QStringLiteral("Cal"), QStringLiteral("glass"), 80, false);
    notifyOn(QStringLiteral("Dan"), QStringLiteral("Glass"), 50, false);
    notifyOn(QStringLiteral("Eve"), QStringLiteral("Pop"), 0, true);
    const struct {
        bool background, pendingBefore;
        // A running total over the rounds, as requests is not cleared: nothing in the foreground,
        // one in the background, none while one is pending, then a second.
        int requestsAfter;
    } rounds[] = {{false, false, 0}, {true, false, 1}, {true, true, 1}, {true, false, 2}};
    int round = 0;
    for (const auto& r : rounds) {
        SCOPED_TRACE(round);
        notifier.background = r.background;
        // Set afresh in each round because a request leaves it true; without this the last round
        // would find the request of an earlier one still pending.
        notifier.pending = r.pendingBefore;
        notifier.sounds.clear();
        // The date grows by one in each round, so each list is later than what is held. round is
        // raised here already, so the statuses below run Out, In, Out, In, each a change from the
        // one before.
        const QByteArray date = QByteArray::number(1700000001 + round++);
        std::vector<std::shared_ptr<TQdestination>> users;
        for (const char* name : {"Ben", "Cal", "Dan", "Eve"}) {
            users.push_back(
                listed(QString::fromLatin1(name), {{&rosterKeys::status, round % 2 ? "Out" : "In"},
                                                   {&rosterKeys::date, date.constData()}}));
        }
        EXPECT_EQ(receive(*nameList(QStringLiteral("Sam"), users)), "");
        EXPECT_EQ(notifier.sounds, QStringList{"Glass@80"});
        EXPECT_EQ(notifier.requests, r.requestsAfter);
    }
}

// --- deletions ---------------------------------------------------------------------------------

TEST_F(RosterUpdatesTest, ADeletionOfAnotherUserDeletesHimAndTakesHimOffEveryList) {
    const struct {
        const char* name;
        bool deleted;
    } cases[] = {{"Oli", false}, {"a/b", false}, {"", false}, {"ben", true}};
    // Oli is the local user and is never deleted by a peer. "ben" finds Ben whatever the case, and
    // the name passed on to the lists is the one in the mail, not the directory's spelling.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        roster->unproxied.clear();
        auto mail =
            controlMail(QStringLiteral("delName"), QStringLiteral("Cal"), QStringLiteral("Cal"));
        mail->set(QStringLiteral("name"), QString::fromLatin1(c.name));
        EXPECT_EQ(receive(*mail), "");
        EXPECT_EQ(roster->unproxied, c.deleted ? QStringList{c.name} : QStringList{});
    }
    EXPECT_FALSE(directory().defined(QStringLiteral("Ben")));
    EXPECT_TRUE(directory().defined(QStringLiteral("Oli")));
    // One line each for "a/b" and the empty name. Oli's name is usable, so his case is passed over
    // without such a line.
    EXPECT_EQ(net.text().count(QStringLiteral("Ignored the unusable name")), 2);
}

// Two entries become one, and each part comes from a different side: status and note from
// whichever has the later date, here Bert's 1700000050 against Ben's 1700000000, and the rules
// from Ben, as Bert's entry had none.
TEST_F(RosterUpdatesTest, ARenamedUserKeepsHisLatestStatusWhicheverNameHisNewsCameUnder) {
    // His news under the new name came before the rename did.
    see(QStringLiteral("Bert"), QStringLiteral("127.0.0.2"));
    setRoster(QStringLiteral("Bert"),
              {{&rosterKeys::status, "Vacation"}, {&rosterKeys::date, "1700000050"}});
    auto rename =
        controlMail(QStringLiteral("chgName"), QStringLiteral("Cal"), QStringLiteral("Cal"));
    rename->set(QStringLiteral("name"), QStringLiteral("Ben"));
    rename->set(QStringLiteral("nameNew"), QStringLiteral("Bert"));
    EXPECT_EQ(receive(*rename), "");
    EXPECT_EQ(entry(QStringLiteral("Ben")), nullptr);
    EXPECT_EQ(data(QStringLiteral("Bert"), rosterKeys::status), "Vacation");
    EXPECT_EQ(data(QStringLiteral("Bert"), rosterKeys::date), "1700000050");
    EXPECT_EQ(data(QStringLiteral("Bert"), rosterKeys::choices), "In;Out")
        << "his rules came along";

    // His news under the old name, sent before the rename reached him, is his.
    EXPECT_EQ(receive(*update(QStringLiteral("Ben"), QStringLiteral("Ben"), QStringLiteral("Ben"),
                              QStringLiteral("1700000060"), QStringLiteral("Out"), QString(),
                              QStringList{"In;Out;Lunch", "Cal", "1"})),
              "");
    // The old name now leads to Bert, so late news must not bring Ben back as a second user.
    // Coming from Ben himself it counts as the user's own, and his choices are taken as well as
    // the status.
    EXPECT_EQ(entry(QStringLiteral("Ben")), nullptr);
    EXPECT_EQ(data(QStringLiteral("Bert"), rosterKeys::status), "Out");
    EXPECT_EQ(data(QStringLiteral("Bert"), rosterKeys::date), "1700000060");
    EXPECT_EQ(data(QStringLiteral("Bert"), rosterKeys::choices), "In;Out;Lunch");
}

// An exception from one mail's handling must be caught and logged, with no report to the user and
// no quit. The second half then shows that the next mail is applied and notified in full, with
// nothing carried over from the failed one.
TEST_F(RosterUpdatesTest, AFailureWhileApplyingEndsThatHandlingOnly) {
    notifyOn(QStringLiteral("Cal"), QStringLiteral("Glass"), 50, false);
    roster->failToUnproxy = true;
    auto deletion =
        controlMail(QStringLiteral("delName"), QStringLiteral("Cal"), QStringLiteral("Cal"));
    deletion->set(QStringLiteral("name"), QStringLiteral("Ben"));
    receive(*deletion);
    EXPECT_TRUE(net.text().contains(QStringLiteral("lists unreadable")));
    EXPECT_TRUE(reports.shownReports.isEmpty());
    EXPECT_TRUE(reports.quitCodes.empty());

    setRoster(QStringLiteral("Cal"), {{&rosterKeys::status, "In"}});
    receive(*update(QStringLiteral("Cal"), QStringLiteral("Cal"), QStringLiteral("Cal"),
                    QStringLiteral("1700000001"), QStringLiteral("Out")));
    EXPECT_EQ(data(QStringLiteral("Cal"), rosterKeys::status), "Out");
    EXPECT_EQ(notifier.sounds, QStringList{"Glass@50"});
}

// --- name lists with roster steps --------------------------------------------------------------

TEST_F(RosterUpdatesTest, AListedStatusIsTakenWhenItsDateIsLaterAsText) {
    const struct {
        const char *held, *listed;
        // Only a date later as text is taken: "9" beats "10" because its first character is
        // greater, a date beats none, and an equal or empty one is never later.
        bool taken;
    } cases[] = {{"1700000000", "", false},
                 {"", "5", true},
                 {"10", "9", true},
                 {"9", "10", false},
                 {"1700000000", "1700000000", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.held) + " < " + c.listed);
        setRoster(QStringLiteral("Ben"),
                  {{&rosterKeys::status, "In"}, {&rosterKeys::date, c.held}});
        receive(*nameList(QStringLiteral("Cal"),
                          {listed(QStringLiteral("Ben"), {{&rosterKeys::status, "Out"},
                                                          {&rosterKeys::notes, "gone"},
                                                          {&rosterKeys::date, c.listed}})}));
        EXPECT_EQ(data(QStringLiteral("Ben"), rosterKeys::status), c.taken ? "Out" : "In");
        EXPECT_EQ(data(QStringLiteral("Ben"), rosterKeys::notes), c.taken ? "gone" : "");
        // Cal is a client and lists Ben without having seen him, so Ben's availability is left
        // alone and a refresh can come from the status only.
        EXPECT_EQ(refreshed(), c.taken);
    }
}

// One bad entry costs only itself. Ben's date has a letter and Dan's note a NUL, so these two are
// skipped; Cal between them and Eve after them are still taken.
TEST_F(RosterUpdatesTest, AListedUserWithBadRosterDataIsLeftOutAndAFarDateBroughtBack) {
    const auto withNul =
        listed(QStringLiteral("Dan"), {{&rosterKeys::status, "Gone"}, {&rosterKeys::date, "1"}});
    // Set on its own because the values given to listed are C strings, which would end at the NUL.
    withNul->setData(rosterKeys::notes, QStringLiteral("x") + QChar(0) + QStringLiteral("y"));
    receive(*nameList(
        QStringLiteral("Sam"),
        {listed(QStringLiteral("Ben"), {{&rosterKeys::status, "Out"}, {&rosterKeys::date, "17x"}}),
         listed(QStringLiteral("Cal"),
                {{&rosterKeys::status, "Out"}, {&rosterKeys::date, "99999999999999999999999"}}),
         withNul,
         listed(QStringLiteral("Eve"), {{&rosterKeys::status, "Out"}, {&rosterKeys::date, "1"}})}));
    EXPECT_EQ(data(QStringLiteral("Ben"), rosterKeys::status), "In");
    EXPECT_EQ(data(QStringLiteral("Cal"), rosterKeys::status), "Out");
    // The listed date has more digits than a 64-bit integer can hold, yet it is all digits and so
    // treated as far ahead, not as bad: it ends at 300 seconds from now like the one in a single
    // update.
    EXPECT_EQ(data(QStringLiteral("Cal"), rosterKeys::date), QString::number(now() + 300));
    // Dan is not known here, and a skipped entry must not create him even without data.
    EXPECT_FALSE(entry(QStringLiteral("Dan")));
    EXPECT_EQ(data(QStringLiteral("Eve"), rosterKeys::status), "Out");
    EXPECT_TRUE(net.text().contains("Skipped 2 entries of the name list from Sam whose roster "
                                    "data cannot be taken"));
}

TEST_F(RosterUpdatesTest, AListTakesAvailabilityDetailsAndRulesOnlyFromAFresherSighting) {
    const struct {
        const char* what;
        const char* sender;
        bool amServer;
        // A sighting must be more than 30 seconds later than this node's own: 30 is not enough,
        // 30.5 is. A user the sender never saw himself is taken only when the sender is a server
        // and this node is not.
        double seen; // after now; -1: never seen by the sender
        bool available;
        bool taken, wentOff;
    } cases[] = {
        {"exactly 30 s later", "Cal", false, 30, true, false, false},
        {"30.5 s later, same availability", "Cal", false, 30.5, true, true, false},
        {"a minute later, off-line", "Cal", false, 60, false, true, true},
        {"second-hand from a server", "Sam", false, -1, false, true, true},
        {"second-hand to a server", "Sam", true, -1, false, false, false},
        {"second-hand from a client", "Cal", false, -1, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Undoes what a case before may have taken: version 3.0, the flag "s", the lost address
        // and the off-line state.
        see(QStringLiteral("Ben"), QStringLiteral("127.0.0.2"));
        const auto ben = entry(QStringLiteral("Ben"));
        ben->setData(rosterKeys::viaServer, QString());
        // Both sides hold the date "5", so the status plays no part and a refresh can only come
        // from the sighting.
        setRoster(QStringLiteral("Ben"), {{&rosterKeys::choices, "In"}, {&rosterKeys::date, "5"}});
        c.amServer ? node->myFlagsSet(QStringLiteral("s"))
                   : node->myFlagsClear(QStringLiteral("s"));

        auto incoming = listed(QStringLiteral("Ben"),
                               {{&rosterKeys::choices, "In;Out"},
                                {&rosterKeys::noProxy, "Cal"},
                                {&rosterKeys::newUsers, "0"},
                                {&rosterKeys::hidden, "1"},
                                {&rosterKeys::date, "5"}},
                               c.available, c.seen);
        incoming->version = QStringLiteral("3.0");
        incoming->flags = QStringLiteral("s");
        receive(*nameList(QString::fromLatin1(c.sender), {incoming}));

        EXPECT_EQ(ben->version, c.taken ? "3.0" : "2.0.1");
        EXPECT_EQ(ben->flags, c.taken ? "s" : "");
        EXPECT_EQ(QStringList({ben->getData(rosterKeys::choices), ben->getData(rosterKeys::noProxy),
                               ben->getData(rosterKeys::newUsers)}),
                  c.taken ? QStringList({"In;Out", "Cal", "0"}) : QStringList({"In", "", ""}));
        EXPECT_FALSE(ben->data()->hasKey(rosterKeys::hidden)) << "hiding is the local user's";
        EXPECT_EQ(ben->TCPIPdest().available(), !c.wentOff);
        EXPECT_EQ(ben->TCPIPdest().ipAddr(), c.wentOff ? "" : "127.0.0.2");
        EXPECT_EQ(ben->lastTimeSeenByMe == 0, c.wentOff);
        EXPECT_EQ(ben->getData(rosterKeys::viaServer), c.wentOff ? c.sender : "");
        EXPECT_EQ(refreshed(), c.taken);
    }
}

// The entry claims a sighting 600 seconds ahead, off-line and from a server, which would be enough
// to change all details of another user. For Oli only the later status and note count; rules,
// version, flags, address and availability stay the node's own.
TEST_F(RosterUpdatesTest, AListChangesTheLocalUserOnlyInStatusAndNote) {
    auto me = listed(QStringLiteral("Oli"),
                     {{&rosterKeys::status, "Out"},
                      {&rosterKeys::notes, "ill"},
                      {&rosterKeys::date, "1800000000"},
                      {&rosterKeys::choices, "X"},
                      {&rosterKeys::noProxy, "Ben"},
                      {&rosterKeys::newUsers, "0"}},
                     false, 600);
    me->version = QStringLiteral("9.9");
    me->flags = QStringLiteral("s");
    const auto oli = entry(QStringLiteral("Oli"));
    const QString versionBefore = oli->version;
    const QString flagsBefore = oli->flags;
    receive(*nameList(QStringLiteral("Sam"), {me}));

    EXPECT_EQ(oli->getData(rosterKeys::status), "Out");
    EXPECT_EQ(oli->getData(rosterKeys::notes), "ill");
    EXPECT_EQ(oli->getData(rosterKeys::choices) + oli->getData(rosterKeys::noProxy), "");
    EXPECT_EQ(oli->getData(rosterKeys::newUsers), "1");
    EXPECT_TRUE(oli->TCPIPdest().available());
    EXPECT_EQ(oli->TCPIPdest().ipAddr(), "127.0.0.1");
    EXPECT_EQ(oli->version, versionBefore);
    EXPECT_EQ(oli->flags, flagsBefore);
    EXPECT_TRUE(oli->getData(rosterKeys::viaServer).isEmpty());
    EXPECT_EQ(rosterLines(QStringLiteral("Oli")), 1);
}

// From a client's list a new user gets a bare, off-line entry; from a server's list he gets data,
// availability and the server's name at once. Either way his "0" rule puts Oli on his list when
// his data is set up, and the hidden mark is never taken over.
TEST_F(RosterUpdatesTest, ANewListedUserGetsRosterDataOnlyFromAServersList) {
    const RosterValues fay = {{&rosterKeys::status, "Out"},
                              {&rosterKeys::date, "1700000009"},
                              {&rosterKeys::newUsers, "0"},
                              {&rosterKeys::hidden, "1"}};
    receive(*nameList(QStringLiteral("Cal"), {listed(QStringLiteral("Fay"), fay)}));
    ASSERT_TRUE(directory().defined(QStringLiteral("Fay")));
    EXPECT_FALSE(entry(QStringLiteral("Fay"))->hasDataMap());
    EXPECT_FALSE(entry(QStringLiteral("Fay"))->TCPIPdest().available());

    // Known now, still without data: the next list, from anybody, sets him up.
    receive(*nameList(QStringLiteral("Cal"), {listed(QStringLiteral("Fay"), fay)}));
    EXPECT_EQ(data(QStringLiteral("Fay"), rosterKeys::status), "Out");
    EXPECT_EQ(data(QStringLiteral("Fay"), rosterKeys::noProxy), "Oli");
    EXPECT_TRUE(refreshed());
    // Setting Fay up changes several values, but the whole list is saved in a single write.
    EXPECT_EQ(saves(), 1);

    receive(*nameList(QStringLiteral("Sam"), {listed(QStringLiteral("Gus"), fay)}));
    const auto gus = entry(QStringLiteral("Gus"));
    EXPECT_EQ(gus->getData(rosterKeys::status), "Out");
    EXPECT_EQ(gus->getData(rosterKeys::noProxy), "Oli");
    EXPECT_EQ(gus->getData(rosterKeys::viaServer), "Sam");
    EXPECT_TRUE(gus->TCPIPdest().available());
    for (const char* name : {"Fay", "Gus"}) {
        EXPECT_FALSE(entry(QString::fromLatin1(name))->data()->hasKey(rosterKeys::hidden));
    }
    EXPECT_EQ(roster->requeues, 1) << "only a server's list requeues";
}

// Comparison comes after merging, so news taken from the list no longer counts as a difference.
// What remains different is a user the sender does not list, or older news of his that this node
// refused.
TEST_F(RosterUpdatesTest, AListCountsAsOneLikeOursOnlyWhenItHoldsAllThisNodeKnowsAfterTheMerge) {
    see(QStringLiteral("Ben"), QStringLiteral("127.0.0.2"));
    using Users = std::vector<std::shared_ptr<TQdestination>>;
    // The name must be in the list, as the result of the search is used unchecked. It returns a
    // reference into the sender's copy, so the edits change the list and not this node.
    const auto at = [](Users& users, const char* name) -> TQdestination& {
        return **std::find_if(users.begin(), users.end(),
                              [&](const auto& user) { return user->name == QLatin1String(name); });
    };
    const struct {
        const char* what;
        std::function<void(Users&)> edit;
        bool likeOurs;
    } cases[] = {
        {"everybody as held here", [](Users&) {}, true},
        {"a user left out", [](Users& users) { users.pop_back(); }, false},
        {"an older status", [&](Users& u) { at(u, "Ben").setData(rosterKeys::date, "16"); }, false},
        {"the local user's older status",
         [&](Users& u) { at(u, "Oli").setData(rosterKeys::date, "16"); }, false},
        {"a later status, taken on the way",
         [&](Users& u) { at(u, "Ben").setData(rosterKeys::date, "1700000001"); }, true},
        {"off-line, seen on-line here a minute after the sender did",
         [&](Users& u) {
             at(u, "Ben").TCPIPdest().setAvailable(false);
             // Sixty seconds is twice the 30 a sighting must be ahead by, so the sign alone
             // decides: minus leaves Ben on-line here and the lists different, plus takes him
             // off-line here too and makes them alike.
             at(u, "Ben").lastTimeSeenByMe -= 60;
         },
         false},
        {"off-line, seen so a minute after this node did: taken on the way",
         [&](Users& u) {
             at(u, "Ben").TCPIPdest().setAvailable(false);
             at(u, "Ben").lastTimeSeenByMe += 60;
         },
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Users users;
        for (const char* name : {"Oli", "Ben", "Cal", "Sam"}) {
            // Copied from the entries as they stand at this moment, so what an earlier case made
            // this node take, such as Ben's date 1700000001, is part of the next list and causes
            // no difference there.
            users.push_back(std::make_shared<TQdestination>(*entry(QString::fromLatin1(name))));
        }
        c.edit(users);
        receive(*nameList(QStringLiteral("Cal"), users));
        EXPECT_EQ(roster->takeListsLikeOurs(), c.likeOurs ? 1 : 0);
        // Reading the count sets it back to nought, which is also why each case can expect 0 or 1
        // and not a running total.
        EXPECT_EQ(roster->takeListsLikeOurs(), 0) << "counted again from nought";
    }
}

} // namespace
} // namespace pax
