// The Administration window of the program in the test process (Ann, 127.0.0.1) acting on the
// whole programs of Ben and Cal on 127.0.0.2 and .3.

#include "controls/destsListBox.h"
#include "core/aHash.h"
#include "roster/HVstatus.h"
#include "roster/HVstatusList.h"
#include "settings/userIdentity.h"
#include "tests/admin/app/ThreeProgramsFixture.h"
#include "ui/admin/WindowAdmin.h"
#include "ui/main/TQdestsListBoxHandler.h"
#include "ui/main/windowMain.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>

namespace pax::testing {
namespace {

// Ben and Cal are processes of their own, so a test acts through Ann's window and then polls. It
// reads her directory in memory for what the peers have sent her, and their folders on disk for
// what they have stored.
class AdminAcrossPrograms : public ThreeProgramsFixture {
protected:
    WindowAdmin& openAdmin() {
        program->theMainWin()->setWindowAdminState(true);
        auto* window = dynamic_cast<WindowAdmin*>(program->theMainWin()->windowAdmin());
        EXPECT_TRUE(window);
        return *window;
    }
    // Adds the rows to whatever is selected already, because the Select flag comes without Clear.
    // The names of one call therefore end up selected together, and a second call would extend the
    // choice.
    static void select(WindowAdmin& window, const QStringList& names) {
        for (const QString& name : names) {
            window.dests_lb().selectionModel()->select(
                window.dests_lb().model()->index(window.destsHandler()->getDestRow(name), 0),
                QItemSelectionModel::Select | QItemSelectionModel::Rows);
        }
    }
    // A set the pop-up does not list gives index -1, which leaves the pop-up with no choice.
    static void choose(WindowAdmin& window, const QString& set) {
        window.settingsChoice_pop().setCurrentIndex(window.settingsChoice_pop().findText(set));
    }
    // The status choices Ann's directory holds for the user, joined by semicolons. An unknown user
    // gives an empty string, so a poll may ask before the entry exists.
    QString choicesOf(const QString& user) {
        const auto entry = directory().destination(user);
        return entry ? entry->getData(QStringLiteral("c")) : QString();
    }
    // Builds a new object over the peer's folder at each call, so a poll does not keep asking one
    // that was made before the peer wrote.
    static VKnetworking settingsOf(const Program& peer) { return VKnetworking(peer.dataFolder()); }
    // Whether a cell of the main window's lists holds the text.
    bool rosterShows(const QString& text) const {
        // Tries each column of each view's top level and stops at the first hit. MatchFixedString
        // compares the whole text without regard to capitals, so "ben" would match "Ben" but
        // "Bert" would not.
        for (const auto* view : program->theMainWin()->findChildren<QAbstractItemView*>()) {
            const QAbstractItemModel& model = *view->model();
            for (int column = 0; column < model.columnCount(); ++column) {
                if (!model
                         .match(model.index(0, column), Qt::DisplayRole, text, 1,
                                Qt::MatchFixedString)
                         .isEmpty()) {
                    return true;
                }
            }
        }
        return false;
    }
    // A missing entry and one that is off line both count as false.
    bool onInAnnsDirectory(const QString& user) {
        const auto entry = directory().destination(user);
        return entry && entry->isAvailable();
    }
};

TEST_F(AdminAcrossPrograms, StatusChoicesReplacedOnBothProgramsComeBackAsTheirChoices) {
    startAll();
    aHash choices;
    // The hash holds Busy alone, yet the order expected below has four entries: applying the
    // changes has to keep In, Out and Vacation.
    choices.set(QStringLiteral("Busy"), std::make_shared<HVstatus>(Color{255, 0, 0}));
    choices.set(QStringLiteral("_"), QStringLiteral("Busy"));
    program->statusList()->applyChanges(choices);
    const QString annsOrder = QStringLiteral("Busy;In;Out;Vacation"); // merged: Busy comes last

    WindowAdmin& admin = openAdmin();
    choose(admin, QStringLiteral("Status Choices"));
    admin.replace_rdb().click();
    select(admin, {QStringLiteral("Ben"), QStringLiteral("Cal")});
    admin.transmit_but().click();

    // Both peers must show the new order in the same poll. The texts after the assertion tell
    // which of them lagged.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return choicesOf("Ben") == annsOrder && choicesOf("Cal") == annsOrder; }, 30000))
        << "Ben's " << choicesOf("Ben").toStdString() << ", Cal's "
        << choicesOf("Cal").toStdString();
    // Ben's own folder is read as well, so the result does not rest on Ann's directory alone.
    EXPECT_EQ(HVstatusList(ben.dataFolder(), nullptr).getOrder()->toTextList().join(u';'),
              annsOrder);
}

TEST_F(AdminAcrossPrograms, ThePlainNetworkSetGivesBenTheOtherKeysButNotThePassPhrase) {
    // The settings of all three are written before startAll, so the programs find them when they
    // start.
    VKnetworking mine(dataFolder());
    mine.setSave(QStringLiteral("useEncryption"), Variant(false));
    mine.setSave(QStringLiteral("netPass"), Variant(QStringLiteral("annsPhrase")));
    mine.setSave(QStringLiteral("maxHops"), Variant(qint32(9)));
    for (Program* peer : {&ben, &cal}) {
        VKnetworking theirs(peer->dataFolder());
        theirs.setSave(QStringLiteral("useEncryption"), Variant(false));
        // Differs from Ann's phrase, so an overwritten one would show.
        theirs.setSave(QStringLiteral("netPass"), Variant(QStringLiteral("bensPhrase")));
    }
    startAll();

    WindowAdmin& admin = openAdmin();
    choose(admin, QStringLiteral("Networking"));
    select(admin, {QStringLiteral("Ben")});
    admin.transmit_but().click();

    // The arrival of maxHops 9 is the sign that Ben has stored the set. Checked any earlier, his
    // unchanged pass phrase would prove nothing.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return settingsOf(ben).get(QStringLiteral("maxHops")).toInteger() == 9; }, 30000));
    EXPECT_EQ(settingsOf(ben).get(QStringLiteral("netPass")).toText(), "bensPhrase");
    // The test never writes Cal's maxHops, so 5 is what his settings give untouched; 9 would mean
    // the set went to a user who was not selected.
    EXPECT_EQ(settingsOf(cal).get(QStringLiteral("maxHops")).toInteger(), 5) << "not chosen";
}

TEST_F(AdminAcrossPrograms, RenamingBenWhoIsOnReachesHimCalAndAnn) {
    startAll();
    // Their first scans have ended once their full updates reached Ann: none of their news
    // still on its way can call Ben by his old name after the rename.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return onInAnnsDirectory("Ben") && onInAnnsDirectory("Cal") &&
                   !choicesOf("Ben").isEmpty() && !choicesOf("Cal").isEmpty();
        },
        60000))
        << "Ben's choices " << choicesOf("Ben").toStdString() << ", Cal's "
        << choicesOf("Cal").toStdString();
    // The rename is dated by Ann's clock: news dated later brings the old name back.
    clock.setUtcSeconds(QDateTime::currentSecsSinceEpoch());

    WindowAdmin& admin = openAdmin();
    admin.name_rdb().click();
    select(admin, {QStringLiteral("Ben")});
    admin.newName_txt().setText(QStringLiteral("Bert"));
    admin.transmit_but().click();
    // No wait stands between the click and this check: the list has to show the new name before
    // any peer has answered.
    EXPECT_GE(admin.destsHandler()->getDestRow("Bert"), 0) << "shown at once";

    // Asks for both halves of the rename, so a list holding Bert beside a leftover Ben does not
    // pass.
    const auto renamedIn = [](const TQdestinationList& list) {
        return list.destination("Bert") && !list.destination("Ben");
    };
    EXPECT_TRUE(QTest::qWaitFor([&] { return renamedIn(directory()); }, 30000)) << "Ann's";
    // The list is built from Cal's files anew at each poll. The temporary lives until the call
    // returns, so the reference into it stays valid.
    EXPECT_TRUE(QTest::qWaitFor([&] { return renamedIn(*filesOf(cal)); }, 30000)) << "Cal's";
    // Asserted, since the stored identity read next is only expected to say Bert once Ben's own
    // files do.
    ASSERT_TRUE(QTest::qWaitFor([&] { return renamedIn(*filesOf(ben)); }, 30000)) << "Ben's";
    ScriptedNames unused;
    EXPECT_EQ(userIdentity(ben.dataFolder(), unused).get(QStringLiteral("name")).toText(), "Bert");
    // The roster refills at the next turn of the event loop after the rename.
    EXPECT_TRUE(QTest::qWaitFor([&] { return rosterShows("Bert"); }, 5000));
    // Checked after Bert has appeared, when the roster is known to have refilled; earlier, the old
    // name could still be there.
    EXPECT_FALSE(rosterShows("Ben"));
    EXPECT_EQ(ben.process().state(), QProcess::Running);
}

} // namespace
} // namespace pax::testing
