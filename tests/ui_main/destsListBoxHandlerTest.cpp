/*
 * Checks that a table of users stays in step with the user directory: its rows, order, tags,
 * pictures and selections. The base fixture puts four users into the directory; a test then builds
 * a handler on the shared box, changes the directory and reads the cells back. A directory refresh
 * merely requests a refill, which runs at a later turn of the event loop, so tests wait on
 * refillPending() before reading, while one user's data or availability change is written to his
 * row at once. The roster tests reuse the fixture with a handler of four columns that also reports
 * to a count line.
 */
#include "controls/destsListBox.h"
#include "roster/HVstatusList.h"
#include "tests/support/widgets/solidIcon.h"
#include "tests/ui_main/MainWindowsFixture.h"
#include "ui/main/DestStatusStuff.h"
#include "ui/main/HVdestsListBoxHandler.h"
#include "ui/main/listCells.h"
#include "ui/main/rosterCountLine.h"

#include <QColor>
#include <QPixmap>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace pax::testing {
namespace {

// Keeps the texts in the order they arrive and counts the menu updates, so a test can tell both
// what the roster reported and how often.
class RecordingCountLine : public rosterCountLine {
public:
    void setStatusText(const QString& text) override { lines.append(text); }
    void statusSetMenusChecked() override { ++menuUpdates; }
    QStringList lines;
    int menuUpdates = 0;
};

class DestsListBoxHandlerTest : public MainWindowsFixture {
protected:
    // Availability alternates, so in name order the rows carry the tags 1, 2, 1, 2. The lower-case
    // "carl" proves that sorting ignores case: by character codes he would come after "Dee Adams"
    // instead of before.
    DestsListBoxHandlerTest() {
        see("Ann Smith", "127.0.0.2");
        seeUnavailable("Bob Jones", "127.0.0.3");
        see("carl", "127.0.0.4");
        seeUnavailable("Dee Adams", "127.0.0.5");
    }
    // make() fills the box before it returns, so users hidden or seen before this call are already
    // accounted for in the first rows, without a refresh.
    std::unique_ptr<TQdestsListBoxHandler> makePlain(bool showOnOff = false, bool byLast = false) {
        return TQdestsListBoxHandler::make<TQdestsListBoxHandler>(box, *directory, showOnOff,
                                                                  byLast, pictures);
    }
    // Names are in column 0 of the plain list but in column 1 of the roster, where column 0 holds
    // the status.
    QStringList names(int column = 0) const {
        QStringList result;
        for (int row = 0; row < box.rowCount(); ++row) {
            result.append(listCells::text(box, row, column));
        }
        return result;
    }
    // Sets the user's "h" entry to "1". A box that is already filled goes on listing him until a
    // refill, so tests call this before building the handler or follow it with refresh().
    void hide(const QString& name) {
        directory->changeDataNoRefreshSave(name, QStringLiteral("h"), QStringLiteral("1"),
                                           QString());
    }
    // The directory's refresh, and the turns of the event loop until the handler refilled.
    void refresh(const TQdestsListBoxHandler& handler, const QString& name = QString()) {
        // This call leaves a refill pending; the wait below turns the event loop so that it can
        // run, for at most five seconds.
        directory->refreshStatusClients(name);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !handler.refillPending(); }, 5000));
    }

    // Handlers are locals of the tests and are destroyed before these members, so a handler does
    // not outlive the box it works on.
    availabilityPictures pictures{solidIcon(Qt::green), solidIcon(Qt::red), solidIcon(Qt::gray)};
    destsListBox box;
};

TEST_F(DestsListBoxHandlerTest, FillsVisibleUsersInOrderWithTagsAndPictures) {
    hide("carl");
    auto handler = makePlain(true);
    EXPECT_EQ(names(), QStringList({"Ann Smith", "Bob Jones", "Dee Adams"}));
    // Tag "1" stands for an available user and "2" for an unavailable one: Ann was seen, Bob was
    // set unavailable.
    EXPECT_EQ(listCells::tag(box, 0, 0).toString(), "1");
    EXPECT_EQ(listCells::tag(box, 1, 0).toString(), "2");
    EXPECT_TRUE(listCells::hasPicture(box, 0));

    // Ordered by last name the rows are Adams, Jones, Smith. Row 0 changes from Ann to Dee, so its
    // tag must change from "1" to "2" with her.
    handler->setSortByLastName(true);
    EXPECT_EQ(names(), QStringList({"Dee Adams", "Bob Jones", "Ann Smith"}));
    EXPECT_EQ(listCells::tag(box, 0, 0).toString(), "2") << "tags follow their names";

    // Switching the pictures acts on the rows already there; nothing is refreshed or awaited
    // before the checks.
    handler->setShowOnOff(false);
    EXPECT_FALSE(listCells::hasPicture(box, 0));
    handler->setShowOnOff(true);
    EXPECT_TRUE(listCells::hasPicture(box, 2));
}

TEST_F(DestsListBoxHandlerTest, RefillKeepsSelectionsByNameAndDropsHiddenOnes) {
    auto handler = makePlain();
    // Given in an order that is not the row order, because the selections come back by row: carl
    // before Dee Adams here, and Dee Adams before carl once Adams sorts first. Bob loses his row
    // in the refill and his selection with it.
    handler->setCurrentSelections("carl;Dee Adams;Bob Jones");
    hide("Bob Jones");
    refresh(*handler, "Ann Smith"); // the name is ignored: a full refill
    EXPECT_EQ(names(), QStringList({"Ann Smith", "carl", "Dee Adams"}));
    EXPECT_EQ(handler->getCurrentSelections(), "carl;Dee Adams");
    handler->setSortByLastName(true);
    EXPECT_EQ(handler->getCurrentSelections(), "Dee Adams;carl");
}

TEST_F(DestsListBoxHandlerTest, RefillTouchesOnlyWhatDiffersAndKeepsPlace) {
    // Forty more users make 44 rows, too many for a box 120 pixels high, so there is a scroll
    // position to lose. The numbers are padded to two digits to make text order equal number
    // order.
    for (int i = 0; i < 40; ++i) {
        see(QStringLiteral("User %1").arg(i, 2, 10, QChar(u'0')), "127.0.1.1");
    }
    box.resize(200, 120);
    auto handler = makePlain(true);
    box.show();
    box.setCurrentCell(30, 0);
    // Set after the current cell, since making a cell current can itself scroll it into view.
    box.verticalScrollBar()->setValue(20);
    ASSERT_EQ(box.verticalScrollBar()->value(), 20);
    // The spies start after the first fill, so they count what the later refreshes do and not the
    // initial 44 rows.
    QSignalSpy changes(box.model(), &QAbstractItemModel::dataChanged);
    QSignalSpy inserted(box.model(), &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(box.model(), &QAbstractItemModel::rowsRemoved);

    refresh(*handler);
    EXPECT_EQ(changes.count() + inserted.count() + removed.count(), 0);
    EXPECT_EQ(box.currentRow(), 30);
    EXPECT_EQ(box.verticalScrollBar()->value(), 20);

    // No refresh is needed here: the change of availability writes to carl's row directly, before
    // the call returns.
    directory->setUnavailable("carl");
    EXPECT_EQ(changes.count(), 2) << "the tag and the picture of one row";
    // Ann has the first row, so the rows below move up by rewriting their cells and the spare last
    // row goes, 44 becoming 43. Removing and inserting rows at will would disturb the current cell
    // and the scroll position.
    hide("Ann Smith");
    refresh(*handler);
    EXPECT_EQ(removed.count(), 1) << "one row less at the end; the others rewritten in place";
    EXPECT_FALSE(names().contains("Ann Smith"));
}

// Counts its refills.
class CountingHandler : public TQdestsListBoxHandler {
public:
    using TQdestsListBoxHandler::TQdestsListBoxHandler;
    int refills = 0;

protected:
    // A fill run from the base constructor could not reach this override. The count of 1 right
    // after make() therefore shows that make() does the first fill on the finished object.
    void afterRefill() override { ++refills; }
};

TEST_F(DestsListBoxHandlerTest, TheRefreshesOfOneTurnMakeOneRefillAtTheNext) {
    auto handler = TQdestsListBoxHandler::make<CountingHandler>(box, *directory, false, false);
    ASSERT_EQ(handler->refills, 1) << "the first fill at once";
    // From here to the wait the event loop doesn't turn, so the new user, the hidden one and three
    // refresh requests are all still waiting. The box must show the old four names until then, and
    // a single refill must bring in Eve and drop carl.
    see("Eve", "127.0.0.9");
    hide("carl");
    for (int i = 0; i < 3; ++i) {
        directory->refreshStatusClients(QString());
    }
    EXPECT_EQ(handler->refills, 1);
    EXPECT_EQ(names(), QStringList({"Ann Smith", "Bob Jones", "carl", "Dee Adams"}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !handler->refillPending(); }, 5000));
    EXPECT_EQ(handler->refills, 2);
    EXPECT_EQ(names(), QStringList({"Ann Smith", "Bob Jones", "Dee Adams", "Eve"}));

    // A user's data change reaches his row alone; one who gains or loses a row waits for the
    // refill of the turn.
    directory->changeData("Dee Adams", "+t", "Out", "1700000000");
    EXPECT_FALSE(handler->refillPending());
    // An empty "h" gives carl a row again and "1" takes Eve's away. Both change the set of rows,
    // so they share one refill, raising the count from 2 to 3.
    directory->changeData("carl", "h", QString(), QString());
    directory->changeData("Eve", "h", "1", QString());
    ASSERT_TRUE(handler->refillPending());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !handler->refillPending(); }, 5000));
    EXPECT_EQ(handler->refills, 3);
    EXPECT_EQ(names(), QStringList({"Ann Smith", "Bob Jones", "carl", "Dee Adams"}));
    directory->changeData("Eve", "+t", "In", "1700000001");
    EXPECT_FALSE(handler->refillPending()) << "a hidden user has no row to write";

    // After cleanup() the handler no longer reacts to the directory, so a refresh leaves nothing
    // pending.
    handler->cleanup();
    directory->refreshStatusClients(QString());
    EXPECT_FALSE(handler->refillPending());
}

TEST_F(DestsListBoxHandlerTest, AvailabilityChangeSetsOnlyTheTagAndPicture) {
    auto handler = makePlain(true);
    QSignalSpy statusChanges(&box, &destsListBox::statusChange);
    // The second column holds a text the handler did not write. If the change of availability
    // refilled or replaced the row, "kept" would be lost.
    box.setColumnCount(2);
    listCells::setText(box, 1, 1, "kept");

    // Called directly, while the directory still has Bob as unavailable, so the tag "1" can come
    // only from the argument. The name is matched without regard to case.
    handler->destinationStatusChanged("BOB JONES", "1");
    EXPECT_EQ(names(), QStringList({"Ann Smith", "Bob Jones", "carl", "Dee Adams"}));
    EXPECT_EQ(listCells::tag(box, 1, 0).toString(), "1");
    EXPECT_EQ(listCells::text(box, 1, 1), "kept");
    EXPECT_EQ(statusChanges.count(), 1);

    see("Eve", "127.0.0.9"); // a refresh adds her
    handler->destinationStatusChanged("Nobody", "1");
    EXPECT_EQ(statusChanges.count(), 1) << "a name without a row changes nothing";
}

TEST_F(DestsListBoxHandlerTest, SelectionsAndGuesses) {
    see("Oli", "127.0.0.1");
    auto handler = makePlain();
    // Rows: Ann Smith(1) Bob Jones(2) carl(1) Dee Adams(2) Oli(1)
    struct Case {
        const char* what;
        std::function<void()> act;
        QString selected;
    };
    // The cases run in order on one handler and each starts from the selection the one before it
    // left, so their order matters. That is why a row outside still expects "Ann Smith" and
    // "select adds" expects her together with carl. Names match in any case but come back as the
    // list spells them, and unknown names are dropped. Selecting all takes the unavailable Bob and
    // Dee too, but not Oli.
    const std::vector<Case> cases{
        {"nothing", [] {}, ""},
        {"set", [&] { handler->setCurrentSelections("bob jones;Carl;Nobody"); }, "Bob Jones;carl"},
        {"set replaces", [&] { handler->selectDestsFromString("Dee Adams"); }, "Dee Adams"},
        {"all on", [&] { handler->selectAllOnDestinations(); },
         "Ann Smith;Bob Jones;carl;Dee Adams"},
        {"only an unavailable row", [&] { handler->selectOnlyRow(1); }, "Bob Jones"},
        {"only an available row", [&] { handler->selectOnlyRow(0); }, "Ann Smith"},
        {"a row outside", [&] { handler->selectOnlyRow(9); }, "Ann Smith"},
        {"select adds", [&] { EXPECT_EQ(handler->selectDest_("CARL"), 2); }, "Ann Smith;carl"},
        {"no such user", [&] { EXPECT_EQ(handler->selectDest("Zed"), -1); }, "Ann Smith;carl"},
        {"clear", [&] { handler->clearAllSelections(); }, ""},
    };
    for (const Case& c : cases) {
        c.act();
        EXPECT_EQ(handler->getCurrentSelections(), c.selected) << c.what;
    }
    // Both are selected and counted, but the list made with true leaves Oli out. With false it
    // holds carl at index 0 and Oli at index 1, since the order is that of the rows.
    handler->setCurrentSelections("Oli;carl");
    EXPECT_EQ(handler->getCurrentSelectionsAsList(true).len(), 1);
    EXPECT_EQ(handler->getCurrentSelectionsAsList(false).get(1).toText(), "Oli");
    EXPECT_EQ(handler->getCurrentSelectionCount(), 2);
    EXPECT_EQ(handler->getAllDestinations(true), "Ann Smith;Bob Jones;carl;Dee Adams");

    // The caller's list is changed in place: an existing row replaces element 0, while row 7 of a
    // list of five leaves it as it was.
    list one{QStringLiteral("before")};
    handler->getDestAsList(one, 7);
    EXPECT_EQ(one.get(0).toText(), "before") << "a row outside changes nothing";
    handler->getDestAsList(one, 3);
    EXPECT_EQ(one.get(0).toText(), "Dee Adams");

    // A guess is the first row whose name begins with the text, in any case: "CA" finds carl in
    // row 2. Empty text fits row 0, and text longer than the name, such as "Dee Adamsx", fits
    // none.
    const std::vector<std::pair<QString, int>> guesses{
        {"", 0}, {"b", 1}, {"CA", 2}, {"Dee Adams", 3}, {"Dee Adamsx", -1}, {"x", -1}};
    for (const auto& [prefix, row] : guesses) {
        EXPECT_EQ(handler->getDestGuess(prefix), row) << prefix.toStdString();
    }
    EXPECT_EQ(handler->getDestRow("dee adams"), 3);
}

TEST_F(DestsListBoxHandlerTest, SelectDestShowsAHiddenUserKeepingTheSelection) {
    hide("carl");
    auto handler = makePlain();
    // Dee is in row 2 while carl is hidden. Showing him puts him in row 2 and moves her to row 3,
    // so a selection kept by row number would end up on the wrong user.
    handler->setCurrentSelections("Dee Adams");
    // Taken after hide() and the fill, so the comparison below covers selectDest() alone.
    const int writes = writer->writes;
    EXPECT_EQ(handler->selectDest("Carl"), 2);
    EXPECT_EQ(handler->getCurrentSelections(), "carl;Dee Adams");
    EXPECT_TRUE(entry("carl")->getData("h").isEmpty());
    EXPECT_EQ(writer->writes, writes) << "in memory only";

    handler->cleanup();
    see("Eve", "127.0.0.9");
    EXPECT_FALSE(names().contains("Eve")) << "no longer hears the directory";
    EXPECT_EQ(handler->getDestGuess("E"), -1);
}

// Gives the users the data the roster columns need before a handler is built: Ann a known status
// and a numeric date, Bob a status that is no choice and a date that is no number, carl a note
// with markup and a line break, and Dee nothing at all.
class RosterListTest : public DestsListBoxHandlerTest {
protected:
    RosterListTest() : statuses(folder.path(), nullptr) {
        directory->changeDataNoRefreshSave("Ann Smith", "+t", "Out", "86400");
        directory->changeDataNoRefreshSave("Bob Jones", "+t", "At lunch", "x");
        directory->changeDataNoRefreshSave("carl", "+n", "<b>back</b>\nsoon", QString());
    }
    std::unique_ptr<HVdestsListBoxHandler> makeRoster() {
        return TQdestsListBoxHandler::make<HVdestsListBoxHandler>(box, *directory, &statuses, false,
                                                                  false);
    }
    // The handler is given the address of this list, so it has to live as long as the handler; as
    // a fixture member it outlives the handlers the tests hold.
    HVstatusList statuses;
    RecordingCountLine countLine;
};

// Columns 0 to 3 are status, name, notes and date. The tag means something different in each: a
// colour for the status, the availability for the name, and the stored text for the date, whose
// cell shows a formatted form.
TEST_F(RosterListTest, RowsCarryStatusNotesDateAndTheirTags) {
    auto roster = makeRoster();
    EXPECT_EQ(names(1), QStringList({"Ann Smith", "Bob Jones", "carl", "Dee Adams"}));
    EXPECT_EQ(names(0), QStringList({"Out", "At lunch", "", ""}));
    EXPECT_EQ(listCells::text(box, 2, 2), "<b>back</b>\nsoon") << "plain text, as stored";
    EXPECT_EQ(listCells::tag(box, 0, 0).value<QColor>(), QColor(Qt::red));
    EXPECT_FALSE(listCells::tag(box, 1, 0).isValid()) << "a status naming no choice";
    EXPECT_EQ(listCells::tag(box, 2, 0).value<QColor>(), QColor(0, 255, 0))
        << "no status: the first choice's colour";
    EXPECT_EQ(listCells::tag(box, 0, 1).toString(), "1");

    // The tag keeps "86400" exactly as stored while the cell shows the readable text, so even the
    // unusable "x" is still there behind an empty cell.
    EXPECT_EQ(listCells::tag(box, 0, 3).toString(), "86400");
    EXPECT_EQ(listCells::text(box, 0, 3), DestStatusStuff::lastUpdatedText("86400"));
    EXPECT_EQ(listCells::tag(box, 1, 3).toString(), "x");
    EXPECT_EQ(listCells::tag(box, 2, 3).toString(), "");
    EXPECT_EQ(listCells::text(box, 1, 3), "") << "a date that is no number is unknown";
    EXPECT_EQ(listCells::text(box, 2, 3), "") << "no date known: an empty cell";

    // "In" is now the one choice. Ann's row was tagged red for "Out"; as "Gone" names no choice
    // the tag has to be cleared, or the reused row would keep a colour that no longer applies.
    statuses.set("_", Variant(QStringLiteral("In")));
    directory->changeData("Ann Smith", "+t", "Gone", QString());
    EXPECT_FALSE(listCells::tag(box, 0, 0).isValid()) << "a reused row ends as a new one";
    EXPECT_EQ(listCells::tag(box, 2, 0).value<QColor>(), QColor(0, 255, 0))
        << "also with one choice";
}

TEST_F(RosterListTest, AStatusChangeRewritesItsRowAloneAndASortedListMovesIt) {
    // Statuses run from S00 to S19 and dates from 1700000000 to 1700000019, padded so that sorting
    // by text follows the numbers. They are set before makeRoster(), so its first fill reads them.
    for (int i = 0; i < 20; ++i) {
        see(QStringLiteral("User %1").arg(i, 2, 10, QChar(u'0')), "127.0.1.1");
        directory->changeDataNoRefreshSave(QStringLiteral("User %1").arg(i, 2, 10, QChar(u'0')),
                                           "+t", QStringLiteral("S%1").arg(i, 2, 10, QChar(u'0')),
                                           QStringLiteral("17000000%1").arg(i, 2, 10, QChar(u'0')));
    }
    auto roster = makeRoster();
    roster->setCountLine(&countLine);
    // With sorting on, writing a status cell can move its row at once. A handler that went on
    // writing the date to the old row number would then hit another user's row, which the checks
    // in the loop would show.
    box.setSortingEnabled(true);
    box.sortByColumn(0, Qt::AscendingOrder); // by status
    QSignalSpy inserted(box.model(), &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(box.model(), &QAbstractItemModel::rowsRemoved);
    const QStringList before = names(1);
    const int menusBefore = countLine.menuUpdates;

    // Each change moves differently: S03 to S99 goes far down, "Out" to "A" goes up, S10 to S10b
    // stays between S09 and S11, and Oli, who has no row yet, ends last with "Zzz".
    const struct {
        const char *name, *status;
    } changes[] = {{"User 03", "S99"}, {"Ann Smith", "A"}, {"User 10", "S10b"}, {"Oli", "Zzz"}};
    for (const auto& c : changes) {
        SCOPED_TRACE(c.name);
        if (c.name == std::string("Oli")) {
            see("Oli", "127.0.0.1");
            // Fills without waiting for the event loop and leaves nothing pending, so the check
            // after the data change still speaks of that change alone.
            roster->refillNow();
        }
        directory->changeData(c.name, "+t", c.status, "1800000000");
        EXPECT_FALSE(roster->refillPending());
        // Looked up again after the change, because sorting may have moved the row.
        const int row = roster->getDestRow(c.name);
        ASSERT_GE(row, 0);
        EXPECT_EQ(listCells::text(box, row, 0), c.status) << "the row holds its own cells";
        EXPECT_EQ(listCells::tag(box, row, 3).toString(), "1800000000");
        EXPECT_EQ(listCells::text(box, row, 3), DestStatusStuff::lastUpdatedText("1800000000"));
        for (int r = 1; r < box.rowCount(); ++r) {
            EXPECT_LE(listCells::text(box, r - 1, 0), listCells::text(box, r, 0)) << "row " << r;
        }
    }
    EXPECT_EQ(inserted.count(), 1) << "Oli's row only, in the one refill";
    EXPECT_EQ(removed.count(), 0);
    EXPECT_EQ(names(1).size(), before.size() + 1);
    // The changes of User 03, Ann and User 10 add nothing to the menu updates.
    EXPECT_EQ(countLine.menuUpdates, menusBefore + 2) << "Oli's refill, then his own change";
}

TEST_F(RosterListTest, CountLineWaitsForTheMainWindowAndCountsVisibleRows) {
    hide("Dee Adams");
    auto roster = makeRoster();
    EXPECT_TRUE(countLine.lines.isEmpty());
    // Setting the count line reports at once. Dee is hidden, so three rows count, and of these Ann
    // and carl are available: "3 users (2 online)".
    roster->setCountLine(&countLine);
    EXPECT_EQ(countLine.lines.value(0), "3 users (2 online)");
    EXPECT_EQ(countLine.menuUpdates, 1);

    directory->setUnavailable("carl");
    // value() gives an empty text when there is no second line, so a missing report fails the
    // comparison instead of reading past the end.
    EXPECT_EQ(countLine.lines.value(1), "3 users (1 online)");
    EXPECT_EQ(countLine.menuUpdates, 2);

    for (const char* name : {"Ann Smith", "Bob Jones", "carl"}) {
        hide(name);
    }
    refresh(*roster);
    EXPECT_EQ(countLine.lines.last(), "0 users (0 online)");
}

// Digits are read up to the first other character, so "12x5" gives 12. Text that starts with
// something else, such as "-5", gives 0, and so does a number too large for 64 bits.
TEST(DestStatusStuffTest, ReadsTheSecondsTheDateTextBeginsWith) {
    const std::vector<std::pair<QString, qint64>> cases{{"", 0},
                                                        {"abc", 0},
                                                        {"1700000000", 1700000000},
                                                        {"12x5", 12},
                                                        {"99999999999999999999999", 0},
                                                        {"-5", 0}};
    for (const auto& [text, seconds] : cases) {
        EXPECT_EQ(DestStatusStuff::lastUpdatedSeconds(text), seconds) << text.toStdString();
    }
}

} // namespace
} // namespace pax::testing
