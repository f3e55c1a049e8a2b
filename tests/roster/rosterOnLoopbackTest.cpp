#include "tests/roster/RosterNodesOnLoopback.h"

#include <algorithm>

namespace pax {
namespace {

using testing::eventually;
using testing::RosterNode;

const QString kAnn = QStringLiteral("Ann");
const QString kSrv = QStringLiteral("Srv");
const QString kCal = QStringLiteral("Cal");

// Ann on 127.0.0.1, the server Srv on .2 and Cal on .3, started as each case needs them.
class RosterOnLoopbackTest : public ::testing::Test, public testing::RosterNodesOnLoopback {
protected:
    RosterNode& ann() { return (*this)[kAnn]; }
    RosterNode& srv() { return (*this)[kSrv]; }
    RosterNode& cal() { return (*this)[kCal]; }

    RosterNode& startServer() {
        RosterNode& made = start(kSrv, 2);
        made.node->myFlagsSet(QStringLiteral("s"));
        return made;
    }
    // Whether at shows name's status, note and date as name's own node holds them.
    bool showsRosterOf(RosterNode& at, RosterNode& owner) {
        const QString name = owner.node->myname();
        for (const QString& key : {rosterKeys::status, rosterKeys::notes, rosterKeys::date}) {
            if (at.roster(name, key) != owner.roster(name, key)) {
                return false;
            }
        }
        return true;
    }
    // The one undelivered mail of sender waits for name, who is off-line there.
    bool waitsFor(RosterNode& sender, const QString& name) {
        return sender.idle() && sender.stored() == 1 && !sender.isAvailable(name);
    }
    // Nothing is left to send anywhere: checked once more after a ping of Ann's to herself has
    // gone round, so sends handed to the event loop before it are seen as well.
    bool quietened() {
        const auto quiet = [&] {
            return settled() && std::all_of(nodes.begin(), nodes.end(), [](const auto& node) {
                       return !node.second || node.second->stored() == 0;
                   });
        };
        if (!eventually(quiet)) {
            return false;
        }
        ann().node->sendPing(QStringLiteral("127.0.0.1"), 0);
        return eventually(quiet);
    }
    // How many mails were delivered to name so far, by any node.
    qsizetype deliveriesTo(const QString& name) const {
        return net.text().count(QStringLiteral("Message to ") + name +
                                QStringLiteral(" delivered"));
    }
    bool logged(const QString& name, const QString& status) const {
        return net.text().contains(name + QStringLiteral(":\t") + status);
    }
};

TEST_F(RosterOnLoopbackTest, AStatusChangeReachesAUserKnownOnlyFromTheServersList) {
    start(kAnn, 1).scanRange(1, 2);
    startServer();
    start(kCal, 3).scanRange(2, 3);
    ASSERT_TRUE(cal().scan());
    ASSERT_TRUE(quietened()) << net.text().toStdString();
    ASSERT_TRUE(ann().scan());
    passTime(61); // the server's deferred push goes out
    ASSERT_TRUE(eventually([&] { return ann().entry(kCal) && cal().entry(kAnn) && settled(); }))
        << net.text().toStdString();
    EXPECT_EQ(ann().roster(kCal, rosterKeys::viaServer), kSrv) << "Ann knows Cal only from Srv";
    EXPECT_EQ(ann().entry(kCal)->lastTimeSeenByMe, 0);

    passTime(10);
    ann().changeOwnStatus(QStringLiteral("Out"), QStringLiteral("back at three"));
    ASSERT_TRUE(eventually([&] { return showsRosterOf(srv(), ann()) && settled(); }))
        << net.text().toStdString();
    passTime(61);
    ASSERT_TRUE(eventually([&] { return showsRosterOf(cal(), ann()); }))
        << net.text().toStdString();
    EXPECT_EQ(cal().roster(kAnn, rosterKeys::status), "Out");
    EXPECT_EQ(cal().roster(kAnn, rosterKeys::notes), "back at three");
    EXPECT_TRUE(reports.shownReports.isEmpty());
}

TEST_F(RosterOnLoopbackTest, AnUpdateForAStoppedNodeWaitsForItsReturnOrComesWithItsListRequest) {
    start(kAnn, 1);
    start(kCal, 3).scanRange(1, 3);
    ASSERT_TRUE(cal().scan());
    ASSERT_TRUE(eventually([&] { return ann().isAvailable(kCal) && cal().entry(kAnn); }));
    ASSERT_TRUE(quietened()) << "what meeting sends is delivered before Cal stops";

    stop(kCal);
    passTime(10);
    ann().changeOwnStatus(QStringLiteral("Out"), QStringLiteral("back at three"));
    ASSERT_TRUE(eventually([&] { return waitsFor(ann(), kCal); })) << net.text().toStdString();

    // Back within the 300 s: the waiting mail itself brings it when Ann sees Cal again.
    passTime(120);
    start(kCal, 3).node->sendPing(QStringLiteral("127.0.0.1"), 0);
    ASSERT_TRUE(eventually([&] { return ann().stored() == 0 && settled(); }))
        << net.text().toStdString();
    EXPECT_TRUE(showsRosterOf(cal(), ann()));

    // Back later: the mail has gone, and Cal's list request at the end of his scan brings it.
    stop(kCal);
    passTime(10);
    ann().changeOwnStatus(QStringLiteral("In"), QStringLiteral("all afternoon"));
    ASSERT_TRUE(eventually([&] { return waitsFor(ann(), kCal); })) << net.text().toStdString();
    passTime(301);
    ann().messenger->expirationQueue().tick();
    ASSERT_TRUE(eventually([&] { return ann().stored() == 0 && settled(); }));
    start(kCal, 3).scanRange(1, 3);
    EXPECT_EQ(cal().roster(kAnn, rosterKeys::status), "Out") << "the folder was kept";
    ASSERT_TRUE(cal().scan());
    ASSERT_TRUE(eventually([&] { return showsRosterOf(cal(), ann()); }))
        << net.text().toStdString();
    EXPECT_EQ(cal().roster(kAnn, rosterKeys::status), "In");
    EXPECT_TRUE(reports.shownReports.isEmpty());
}

TEST_F(RosterOnLoopbackTest, OnlyTheUserHimselfChangesAStatusHisListForbidsOthersToSet) {
    start(kAnn, 1).scanRange(1, 3);
    startServer().scanRange(1, 3);
    start(kCal, 3).scanRange(1, 3);
    // A pass makes everybody unavailable at its start: each starts once the last one's mail is
    // delivered.
    for (RosterNode* scanning : {&ann(), &srv(), &cal()}) {
        ASSERT_TRUE(scanning->scan());
        ASSERT_TRUE(quietened()) << net.text().toStdString();
    }
    cal().node->destinationList()->changeDataNoRefreshSave(kCal, rosterKeys::noProxy, kAnn,
                                                           QString());
    passTime(10);
    cal().changeOwnStatus(QStringLiteral("In"), QStringLiteral("at my desk"));
    ASSERT_TRUE(eventually([&] {
        return showsRosterOf(srv(), cal()) && showsRosterOf(ann(), cal()) &&
               srv().roster(kCal, rosterKeys::noProxy) == kAnn && settled();
    })) << net.text().toStdString();
    for (RosterNode* listening : {&srv(), &cal()}) {
        listening->notifyOn(kCal, QStringLiteral("Chime"), 50);
    }

    passTime(10);
    ann().changeStatusOf(kCal, QStringLiteral("Away"), QStringLiteral("gone home"));
    const qsizetype toSrv = deliveriesTo(kSrv), toCal = deliveriesTo(kCal);
    ann().messenger->sendControlMailUpdateSettingByName(kCal);
    ASSERT_TRUE(eventually([&] {
        return deliveriesTo(kSrv) > toSrv && deliveriesTo(kCal) > toCal && settled();
    })) << net.text().toStdString();
    for (RosterNode* holding : {&srv(), &cal()}) {
        EXPECT_EQ(holding->roster(kCal, rosterKeys::status), "In");
        EXPECT_EQ(holding->roster(kCal, rosterKeys::notes), "at my desk");
    }
    EXPECT_FALSE(logged(kCal, QStringLiteral("Away")));
    EXPECT_TRUE(srv().notifier.sounds.isEmpty());
    EXPECT_TRUE(cal().notifier.sounds.isEmpty());

    passTime(10);
    cal().changeOwnStatus(QStringLiteral("Away"), QStringLiteral("gone home"));
    ASSERT_TRUE(eventually([&] {
        return showsRosterOf(srv(), cal()) && showsRosterOf(ann(), cal()) && settled();
    })) << net.text().toStdString();
    EXPECT_EQ(srv().roster(kCal, rosterKeys::status), "Away");
    EXPECT_TRUE(logged(kCal, QStringLiteral("Away")));
    EXPECT_EQ(srv().notifier.sounds, QStringList({"Chime@50"}));
    EXPECT_TRUE(reports.shownReports.isEmpty());
}

// Roster data no node writes, sent by Ann's own node in her update and by the server in its
// list: each is refused and said, and a date far ahead is taken as a moment from now, so the
// status it carries cannot stay frozen.
TEST_F(RosterOnLoopbackTest, DatesAndValuesNoNodeWritesAreRefusedAndAFarDateFreezesNothing) {
    start(kAnn, 1).scanRange(1, 2);
    startServer();
    ASSERT_TRUE(ann().scan());
    ASSERT_TRUE(quietened()) << net.text().toStdString();
    const auto now = [&] { return ann().context.fakeClock.utcSeconds(); };
    const auto sendOwn = [&](const QString& status, const QString& note, const QString& date) {
        TQdestinationList& directory = *ann().node->destinationList();
        directory.changeDataNoRefreshSave(kAnn, rosterKeys::status, status, date);
        directory.changeDataNoRefreshSave(kAnn, rosterKeys::notes, note, date);
        ann().messenger->sendControlMailUpdateSettingByName(QString());
    };
    passTime(10);
    ann().changeOwnStatus(QStringLiteral("In"), QString());
    ASSERT_TRUE(eventually([&] { return showsRosterOf(srv(), ann()) && settled(); }));

    const struct {
        const char* what;
        QString status;
        QString note;
        QString date;
    } refused[] = {
        {"a date of letters", QStringLiteral("Out"), QString(), QStringLiteral("soon")},
        {"a signed date", QStringLiteral("Out"), QString(), QStringLiteral("-1")},
        {"a NUL", QStringLiteral("O") + QChar(0) + QStringLiteral("ut"), QString(), QString()},
        {"a status too long", QString(rosterLimits::maxStatus + 1, u's'), QString(), QString()},
        {"a note too long", QStringLiteral("Out"), QString(rosterLimits::maxText + 1, u'n'),
         QString()},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.what);
        passTime(10);
        const qsizetype refusals = net.text().count("Refused a roster update for Ann from Ann");
        sendOwn(c.status, c.note, c.date.isEmpty() ? QString::number(now()) : c.date);
        ASSERT_TRUE(eventually([&] {
            return net.text().count("Refused a roster update for Ann from Ann") > refusals &&
                   settled();
        })) << net.text().toStdString();
        EXPECT_EQ(srv().roster(kAnn, rosterKeys::status), "In");
    }

    passTime(10);
    sendOwn(QStringLiteral("Frozen"), QString(), QStringLiteral("99999999999"));
    ASSERT_TRUE(eventually([&] {
        return srv().roster(kAnn, rosterKeys::status) == "Frozen" && settled();
    })) << net.text().toStdString();
    EXPECT_EQ(srv().roster(kAnn, rosterKeys::date), QString::number(now() + 300));
    passTime(301);
    ann().changeOwnStatus(QStringLiteral("Back"), QString());
    ASSERT_TRUE(eventually([&] { return srv().roster(kAnn, rosterKeys::status) == "Back"; }))
        << "the status is not frozen";

    // The server's list: users it holds with such data are left out at Ann's, the far date is
    // brought back.
    TQdestinationList& held = *srv().node->destinationList();
    const struct {
        const char* name;
        QString status;
        QString note;
        QString date;
    } listed[] = {
        {"Dan", QStringLiteral("Out"), QString(), QStringLiteral("17x")},
        {"Eve", QStringLiteral("Out"), QStringLiteral("a") + QChar(0), QString()},
        {"Fay", QStringLiteral("Out"), QString(rosterLimits::maxText + 1, u'n'), QString()},
        {"Gus", QStringLiteral("Far"), QString(), QStringLiteral("99999999999")},
    };
    for (const auto& user : listed) {
        const QString name = QString::fromLatin1(user.name);
        held.addTCPIP(name, QStringLiteral("127.0.0.9"), false, QString(), QString(), QString(),
                      true);
        const QString date = user.date.isEmpty() ? QString::number(now()) : user.date;
        held.changeDataNoRefreshSave(name, rosterKeys::status, user.status, date);
        held.changeDataNoRefreshSave(name, rosterKeys::notes, user.note, date);
    }
    srv().messenger->pushNameList();
    passTime(61); // the users' arrival pushed already: this push waits for the window's end
    ASSERT_TRUE(eventually([&] { return ann().entry(QStringLiteral("Gus")) && settled(); }))
        << net.text().toStdString();
    EXPECT_EQ(ann().roster(QStringLiteral("Gus"), rosterKeys::status), "Far");
    EXPECT_EQ(ann().roster(QStringLiteral("Gus"), rosterKeys::date), QString::number(now() + 300));
    for (const char* left : {"Dan", "Eve", "Fay"}) {
        EXPECT_EQ(ann().entry(QString::fromLatin1(left)), nullptr) << left;
    }
    EXPECT_TRUE(net.text().contains("Skipped 3 entries of the name list from Srv whose roster "
                                    "data cannot be taken"))
        << net.text().toStdString();
    EXPECT_TRUE(reports.shownReports.isEmpty());
}

} // namespace
} // namespace pax
