/*
 * Checks the sheet that lists the known users and lets them be hidden, barred as proxies or
 * deleted. Edits and deletions collect in the sheet and take effect on OK, so the tests compare
 * what happened before and after that step. They read an ordered log of events, the writer's count
 * of saves and the directory entries themselves. Each test fills the directory before it makes a
 * sheet, because the rows and boxes are taken from it.
 */
#include "ui/admin/WindowUsers.h"

#include "controls/ListBoxSelectAllable.h"
#include "tests/admin/FakeUsersContext.h"
#include "tests/node/DirectoryFixture.h"
#include "ui/admin/usersNameDelegate.h"

#include <QCheckBox>
#include <QPushButton>
#include <QTest>

#include <memory>

namespace pax::testing {
namespace {

// A directory of the local user Oli at 127.0.0.1 with the sheet's context over it.
class WindowUsersTest : public DirectoryFixture {
protected:
    // No sheet is made here, since the tests have to add their users and settings first.
    WindowUsersTest() {
        open();
        directory->setDefault(true);
        context.users = directory.get();
    }
    // Adds a user the directory knows but who isn't on. With "s" as flags the user is a server.
    void seeOff(const QString& name, const QString& flags = QString()) {
        directory->addTCPIP(name, QStringLiteral("127.0.0.9"), false, QString(),
                            QStringLiteral("2.0.1"), flags, true);
    }
    // Writes straight into the entry, without going through the sheet, to set up a stored state.
    void setData(const QString& name, const QString& key, const QString& value) {
        entry(name)->setData(key, value);
    }
    // Empties the log, so a test sees just what its sheet causes. The writer's count isn't reset;
    // tests note it before they press OK.
    std::unique_ptr<WindowUsers> make() {
        events.clear();
        return std::make_unique<WindowUsers>(context);
    }
    // Compares the cell text, which is the bare name, not the drawn one with "(server)" added. A
    // missing name gives -1, and the callers here use the result unchecked, so they must name
    // users who have a row.
    static int rowOf(const WindowUsers& sheet, const QString& name) {
        for (int row = 0; row < sheet.users()->rowCount(); ++row) {
            if (sheet.users()->item(row, 0)->text() == name) {
                return row;
            }
        }
        return -1;
    }
    // Replaces the selection: it is cleared once and then grows row by row. An empty list leaves
    // nothing selected.
    static void select(WindowUsers& sheet, const QStringList& names) {
        sheet.users()->clearSelection();
        for (const QString& name : names) {
            sheet.users()->selectionModel()->select(
                sheet.users()->model()->index(rowOf(sheet, name), 0),
                QItemSelectionModel::Select | QItemSelectionModel::Rows);
        }
    }
    // In column 0 a ticked box means the user is shown; in column 4 it means the user may be a
    // proxy. An unticked box is thus the one that leaves an entry under "h" or "p".
    static void setBox(WindowUsers& sheet, const QString& name, int column, bool checked) {
        sheet.users()
            ->item(rowOf(sheet, name), column)
            ->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    }
    static QStringList names(const WindowUsers& sheet) {
        QStringList result;
        for (int row = 0; row < sheet.users()->rowCount(); ++row) {
            result.append(sheet.users()->item(row, 0)->text());
        }
        return result;
    }

    FakeUsersContext context{events};
};

TEST_F(WindowUsersTest, OnlyTheLocalUserGivesOneRowWithoutAProxyBoxThatCannotBeDeleted) {
    const auto sheet = make();
    ASSERT_EQ(names(*sheet), QStringList({"Oli"}));
    // Without a value for the check state the cell has no box at all, which differs from an
    // unticked one.
    EXPECT_FALSE(sheet->users()->item(0, WindowUsers::kProxy)->data(Qt::CheckStateRole).isValid());
    EXPECT_EQ(sheet->users()->item(0, WindowUsers::kName)->checkState(), Qt::Checked);
    select(*sheet, {"Oli"});
    // The own row can be selected, but it doesn't count as something to delete.
    EXPECT_FALSE(sheet->deleteButton()->isEnabled());
    EXPECT_EQ(sheet->windowTitle(), "Users");
    EXPECT_EQ(sheet->deleteNames(), QStringList());
}

TEST_F(WindowUsersTest, DeleteIsEnabledForAnyOtherUserInTheSelection) {
    seeOff("Ann");
    seeOff("Ben");
    const auto sheet = make();
    EXPECT_FALSE(sheet->deleteButton()->isEnabled()) << "nothing selected when it opens";
    // One other user is enough; the own row in the same selection doesn't block the button.
    select(*sheet, {"Oli", "Ann"});
    EXPECT_TRUE(sheet->deleteButton()->isEnabled());
    select(*sheet, {"Ben"});
    EXPECT_TRUE(sheet->deleteButton()->isEnabled());
    select(*sheet, {});
    EXPECT_FALSE(sheet->deleteButton()->isEnabled());

    // Select All: through the menu item, and by the key in the list itself, as a modal sheet
    // gets no menu-bar shortcuts.
    sheet->users()->menuItemAction(kEditSelectAll);
    EXPECT_EQ(sheet->users()->selectionModel()->selectedRows().size(), 3);
    select(*sheet, {});
    QTest::keyClick(sheet->users(), Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(sheet->users()->selectionModel()->selectedRows().size(), 3);
}

TEST_F(WindowUsersTest, RowsShowEveryUserInSortedOrderWithTheirBoxes) {
    see("Ann Zorn", "127.0.0.2", "s");
    seeOff("Bob Adams");
    seeOff("Cy");
    // The stored settings behind the boxes: "h" set to "1" hides a user, "p" lists the barred
    // proxies separated by semicolons, and "np" is the choice for new users.
    setData("Bob Adams", "h", "1");
    setData("Oli", "p", "cy;Nobody");
    setData("Ann Zorn", "s", "");
    setData("Oli", "np", "1");

    auto sheet = make();
    EXPECT_EQ(names(*sheet), QStringList({"Ann Zorn", "Bob Adams", "Cy", "Oli"}));
    const int ann = rowOf(*sheet, "Ann Zorn");
    // The display name is kept under a role of its own, so the text of the cell stays the plain
    // name that the other code looks up.
    EXPECT_EQ(sheet->users()->item(ann, 0)->data(usersNameDelegate::kTagRole).toString(),
              "Ann Zorn (server)");
    EXPECT_EQ(sheet->users()->item(ann, 1)->text(), "on at 127.0.0.2");
    EXPECT_EQ(sheet->users()->item(ann, 2)->text(), "2.0.1");
    const int bob = rowOf(*sheet, "Bob Adams");
    EXPECT_EQ(sheet->users()->item(bob, 0)->checkState(), Qt::Unchecked) << "hidden";
    EXPECT_EQ(sheet->users()->item(bob, 1)->text(), "off");
    EXPECT_EQ(sheet->users()->item(bob, 4)->checkState(), Qt::Checked);
    EXPECT_EQ(sheet->users()->item(rowOf(*sheet, "Cy"), 4)->checkState(), Qt::Unchecked)
        << "\"cy\" in the own \"p\" whatever its case";
    EXPECT_TRUE(sheet->newUserPrefCheck()->isChecked());
    // Names are kept as they were stored, in their own case and even without a matching user, so
    // that OK doesn't lose them.
    EXPECT_EQ(sheet->myCantProxy().toTextList(), QStringList({"cy", "Nobody"}));

    context.sortLast = true;
    // Sorted by last name: Adams, Cy, Oli, Zorn. A name of one word is sorted by that word.
    sheet = make();
    EXPECT_EQ(names(*sheet), QStringList({"Bob Adams", "Cy", "Oli", "Ann Zorn"}));

    for (const QString np : {"0", "yes", ""}) {
        setData("Oli", "np", np);
        // The temporary sheet lives until the end of the whole statement, so its check box can
        // still be read here.
        EXPECT_FALSE(make()->newUserPrefCheck()->isChecked()) << np.toStdString();
    }
}

// What the list draws in a cell.
class drawnText : public usersNameDelegate {
public:
    // initStyleOption is protected, so the test derives from the delegate to reach the text it
    // prepares for drawing.
    QString of(const QModelIndex& index) const {
        QStyleOptionViewItem option;
        initStyleOption(&option, index);
        return option.text;
    }
};

TEST_F(WindowUsersTest, ColumnZeroDrawsTheDisplayNameAsPlainText) {
    see("<b>Sam</b>", "127.0.0.2", "s");
    const auto sheet = make();
    const int sam = rowOf(*sheet, "<b>Sam</b>");
    const drawnText drawn;
    // The angle brackets have to come through as typed: a user name must not be taken for
    // formatting.
    EXPECT_EQ(drawn.of(sheet->users()->model()->index(sam, 0)), "<b>Sam</b> (server)");
    EXPECT_EQ(drawn.of(sheet->users()->model()->index(sam, 1)), "on at 127.0.0.2");
    EXPECT_EQ(sheet->users()->item(sam, 0)->text(), "<b>Sam</b>") << "what OK and Delete read";
    EXPECT_EQ(sheet->users()->item(sam, 0)->checkState(), Qt::Checked);
}

TEST_F(WindowUsersTest, StatusTellsSeenUsersFromReportedOnesAndOffOnes) {
    struct Case {
        bool flag;
        QString address;
        double seen;
        QString server;
        QString status;
    };
    // The flag is looked at first, so the last case is off in spite of its address. "on at" needs
    // both an address and a time seen; if either is missing, the server is named, and with no
    // server the text ends after "via ".
    const Case cases[] = {
        {true, "127.0.0.5", 10, "Srv", "on at 127.0.0.5"},
        {true, "", 10, "Srv", "on via Srv"},
        {true, "127.0.0.5", 0, "", "on via "},
        {false, "127.0.0.5", 10, "Srv", "off"},
    };
    for (const Case& c : cases) {
        // A separate entry that isn't in the directory, since the text depends on the entry alone.
        // The name hides the fixture's entry() inside the loop.
        TQdestination entry("Ann", QString(), "2.0.1", QString(), 0);
        entry.TCPIPdest().setAvailable(c.flag);
        entry.TCPIPdest().setIpAddr(c.address);
        entry.lastTimeSeenByMe = c.seen;
        entry.setData("s", c.server);
        EXPECT_EQ(WindowUsers::statusText(entry), c.status);
    }
}

TEST_F(WindowUsersTest, AltWidensTheSheetForVersionsAndForServersWhenTwoAreKnown) {
    struct Case {
        bool alt;
        bool ownServer;
        int width;
        bool versionShown, serverShown;
    };
    see("Sam", "127.0.0.2", "s");
    // Sam is always a server, so the own flag decides whether two are known. Without the key both
    // columns stay hidden even then. The key adds 50 for the versions, and a second server adds
    // 100 more.
    const Case cases[] = {
        {false, true, 450, false, false},
        {true, false, 500, true, false},
        {true, true, 600, true, true},
    };
    for (const Case& c : cases) {
        // Set both ways in each round, because the directory is kept from one case to the next.
        entry("Oli")->flags = c.ownServer ? "s" : "";
        context.altKey = c.alt;
        const auto sheet = make();
        EXPECT_EQ(sheet->width(), c.width);
        EXPECT_EQ(!sheet->users()->isColumnHidden(2), c.versionShown);
        EXPECT_EQ(!sheet->users()->isColumnHidden(3), c.serverShown);
        // The name and proxy columns keep their width; the sheet grows by the added columns
        // instead.
        EXPECT_EQ(sheet->users()->columnWidth(0), 200);
        EXPECT_EQ(sheet->users()->columnWidth(4), 40);
    }
}

TEST_F(WindowUsersTest, DeleteIsOfferedOnAServerOrWhereNoOtherServerWasEverSeen) {
    entry("Oli")->flags = "s";
    // Asks isHidden and not isVisible: the sheet was never shown, so isVisible would be false for
    // the button in each case. The own server flag doesn't count as another server.
    EXPECT_FALSE(make()->deleteButton()->isHidden()) << "no other server seen";
    seeOff("Sam", "s");
    context.server = true;
    EXPECT_FALSE(make()->deleteButton()->isHidden()) << "this node is one";
    context.server = false;
    // Sam is off, but having been known as a server is enough to withdraw the button on a node
    // that isn't one.
    EXPECT_TRUE(make()->deleteButton()->isHidden()) << "an off-line server seen once";
}

TEST_F(WindowUsersTest, DeleteTakesOffLineRowsAndNamesTheUsersWhoAreOn) {
    seeOff("Ann");
    see("Ben", "127.0.0.2");
    seeOff("Cal");
    seeOff("Dee");
    const auto sheet = make();
    select(*sheet, {"Ann", "Ben", "Cal", "Oli", "Dee"});
    // Dee's row is still in the sheet and selected. It has to be handled like that of a user who
    // is off, although her entry no longer exists.
    directory->deleteKey("Dee", 5, false); // gone while the sheet was open
    sheet->delete_but_Action();
    EXPECT_EQ(names(*sheet), QStringList({"Ben", "Oli"}));
    // Going from the last row up keeps the remaining row numbers valid while rows are removed. Of
    // the rows Ann, Ben, Cal, Dee and Oli, the numbers 3, 2 and 0 go in that order.
    EXPECT_EQ(sheet->deleteNames(), QStringList({"Dee", "Cal", "Ann"})) << "last row first";
    // The two rows that were refused stay selected, Ben with a note and the local user without
    // one.
    EXPECT_EQ(sheet->users()->selectionModel()->selectedRows().size(), 2);
    EXPECT_EQ(context.alerts,
              QStringList({"2 Ben is currently on.  Please turn off before deleting."}));
    EXPECT_TRUE(directory->destination("Ann")) << "nothing leaves the directory before OK";
}

TEST_F(WindowUsersTest, TheOnCautionNamesSeveralUsersUntilTheirNamesGetLong) {
    const QString turnOff = "  Please turn off before deleting.";
    EXPECT_EQ(WindowUsers::usersOnCaution({"Cal", "Ann"}), "Cal, Ann are currently on." + turnOff);
    const QString name34(34, u'x'); // two joined: 70 characters, three: 106
    // The limit applies to the joined names with their separators, without the sentence after
    // them: 34 + 2 + 36 is 72 and still listed, while one character more gives the general
    // wording.
    EXPECT_EQ(WindowUsers::usersOnCaution({name34, name34 + "xx"}),
              name34 + ", " + name34 + "xx are currently on." + turnOff)
        << "72 characters";
    EXPECT_EQ(WindowUsers::usersOnCaution({name34, name34 + "xxx"}),
              "Many users are currently on." + turnOff)
        << "73 characters";
    EXPECT_EQ(WindowUsers::usersOnCaution({"<b>Ann</b>"}), "<b>Ann</b> is currently on." + turnOff);
}

TEST_F(WindowUsersTest, OkWithNothingChangedWritesSendsAndSavesNothing) {
    seeOff("Ann");
    // Ann's box therefore opens unticked. OK has to see that this already agrees with the stored
    // list.
    setData("Oli", "p", "Ann");
    const auto sheet = make();
    // Noted after the sheet is built, so just the writes caused by OK are compared.
    const int writes = writer->writes;
    sheet->ok_but_Action();
    EXPECT_EQ(sheet->result(), QDialog::Accepted);
    EXPECT_EQ(events, QStringList());
    EXPECT_EQ(writer->writes, writes);
}

TEST_F(WindowUsersTest, OkWritesTheHideFlagsThenRefreshesAndSavesOnce) {
    seeOff("Ann");
    // Kept to show at the end that changing the hide flags doesn't touch this value of the own
    // entry.
    const QString ownDate = entry("Oli")->getData("+d");
    auto sheet = make();
    setBox(*sheet, "Ann", 0, false);
    setBox(*sheet, "Oli", 0, false);
    int writes = writer->writes;
    sheet->ok_but_Action();
    EXPECT_EQ(entry("Ann")->getData("h"), "1");
    EXPECT_EQ(entry("Oli")->getData("h"), "1");
    EXPECT_EQ(events, QStringList({"refresh "})) << "name boxes alone send nothing";
    // Two entries were changed but there is a single save, so the flags are written first and
    // saved together.
    EXPECT_EQ(writer->writes, writes + 1);

    sheet = make();
    setBox(*sheet, "Ann", 0, true);
    writes = writer->writes;
    sheet->ok_but_Action();
    EXPECT_TRUE(entry("Ann")->hasDataMap());
    // Showing a user again empties the value and keeps the key, so a test for the key alone can't
    // tell whether a user is hidden.
    EXPECT_TRUE(entry("Ann")->data()->hasKey("h")) << "kept, empty";
    EXPECT_EQ(entry("Ann")->getData("h"), "");
    EXPECT_EQ(entry("Oli")->getData("h"), "1");
    EXPECT_EQ(writer->writes, writes + 1);
    EXPECT_EQ(entry("Oli")->getData("+d"), ownDate);
}

TEST_F(WindowUsersTest, OkEditsTheOwnProxyListAndSendsOneUpdatePerChangedSetting) {
    seeOff("Ann");
    seeOff("Ben");
    // Ben stands in the list twice in different case, and Gone has no row, so the edit has to deal
    // with both.
    setData("Oli", "p", "Gone;ben;Ben");
    auto sheet = make();
    setBox(*sheet, "Ann", 4, false);
    setBox(*sheet, "Ben", 4, true);
    sheet->newUserPrefCheck()->setChecked(true);
    sheet->ok_but_Action();
    // The first update carries the new "np" with the old list. Then "ben" is taken out as the
    // first match and Ann is added at the end, which turns "Gone;ben;Ben" into "Gone;Ben;Ann".
    EXPECT_EQ(events,
              QStringList({"update np=1 p=Gone;ben;Ben", "update np=1 p=Gone;Ben;Ann", "refresh "}))
        << "\"np\" first; the first match in any case goes; names without a row stay";

    sheet = make();
    // Ben still has one entry left, so his box is unticked again in this sheet. It isn't touched,
    // and the entry stays.
    setBox(*sheet, "Ann", 4, true);
    sheet->ok_but_Action();
    EXPECT_EQ(events, QStringList({"update np=1 p=Gone;Ben", "refresh "}));

    sheet = make();
    // Unticking stores "0" and not an empty value. The unchanged list goes along but gets no
    // update of its own.
    sheet->newUserPrefCheck()->setChecked(false);
    sheet->ok_but_Action();
    EXPECT_EQ(events, QStringList({"update np=0 p=Gone;Ben", "refresh "}));
}

TEST_F(WindowUsersTest, OkSendsTheDeletionsAndLeavesTheDirectoryToTheirHandling) {
    seeOff("Ann");
    seeOff("Ben");
    const auto sheet = make();
    select(*sheet, {"Ann", "Ben"});
    sheet->delete_but_Action();
    const int writes = writer->writes;
    sheet->ok_but_Action();
    // Both names go in one message, in the order their rows were removed. There is no refresh and
    // no save, because the entries are still there until the message is handled.
    EXPECT_EQ(events, QStringList({"delName Ben,Ann"}));
    EXPECT_EQ(writer->writes, writes);
    EXPECT_TRUE(directory->destination("Ann"));
}

TEST_F(WindowUsersTest, CancelOrACloseFromOutsideAppliesNothing) {
    seeOff("Ann");
    for (const bool cancel : {true, false}) {
        // Made with new and not make(), because the sheet deletes itself after closing and an
        // owning pointer would delete it a second time.
        QPointer<WindowUsers> sheet = new WindowUsers(context);
        // Done by hand here, as make() isn't used.
        events.clear();
        // One change of each kind is left pending, a deletion, a hidden user and the choice for
        // new users, so that none can slip through unnoticed.
        select(*sheet, {"Ann"});
        sheet->delete_but_Action();
        setBox(*sheet, "Oli", 0, false);
        sheet->newUserPrefCheck()->setChecked(true);
        sheet->show();
        if (cancel) {
            sheet->cancelButton()->click();
        } else {
            sheet->close(); // as the quit clean-up does
        }
        EXPECT_EQ(sheet->result(), QDialog::Rejected);
        EXPECT_EQ(events, QStringList());
        EXPECT_EQ(entry("Oli")->getData("h"), "");
        // The deletion waits for the event loop. Waiting here also keeps the sheet of one round
        // from reaching into the next.
        ASSERT_TRUE(QTest::qWaitFor([&] { return sheet.isNull(); }));
    }
    // A new sheet still lists Ann, so the removed row was just a change in the closed one.
    EXPECT_EQ(names(*make()), QStringList({"Ann", "Oli"}));
}

TEST_F(WindowUsersTest, TheSheetRunsModallyOverTheMainWindowFromTheEventLoop) {
    QWidget mainWindow;
    mainWindow.resize(450, 600);
    QPointer<WindowUsers> holder;
    // The holder is passed in by the caller and filled on the first call. It empties by itself
    // when the sheet is deleted.
    WindowUsers* sheet = WindowUsers::shared(holder, context);
    EXPECT_EQ(WindowUsers::shared(holder, context), sheet) << "one while it is open";
    // Takes the place of the modal loop. It has to close the dialog, since the wait below depends
    // on the sheet deleting itself.
    context.onRun = [&](QDialog& dialog) {
        EXPECT_EQ(&dialog, sheet);
        EXPECT_EQ(dialog.parentWidget(), &mainWindow);
        EXPECT_EQ(dialog.windowModality(), Qt::WindowModal);
        EXPECT_EQ(dialog.windowType(), Qt::Sheet) << "what the quit clean-up closes";
        dialog.close();
    };
    sheet->setSheetHeight(400);
    EXPECT_EQ(sheet->usersListHeight(), 400 - 110);
    sheet->showAsSheetOf(mainWindow);
    // The second call comes before the first one has run. It must not queue another run, which
    // would start on a sheet that is already gone.
    sheet->showAsSheetOf(mainWindow);
    EXPECT_EQ(context.runs, 0) << "returns at once";
    ASSERT_TRUE(QTest::qWaitFor([&] { return holder.isNull(); }));
    EXPECT_EQ(context.runs, 1) << "run once";
    EXPECT_TRUE(WindowUsers::shared(holder, context)) << "the next use builds a new one";
    // This last sheet was never shown or closed, so nothing else deletes it.
    delete holder;
}

} // namespace
} // namespace pax::testing
