/*
 * Drives the ordered preferences window through its buttons, table and keys, and checks what it
 * shows, what reaches the file and which clients are told. Most tests follow one path: store
 * choices, open the window, change rows, then press OK or Cancel and read the file again. Edits
 * stay in the table until OK, so a test can tell the two apart by comparing shown() with stored().
 * After OK, Cancel or a close the window is destroyed by a deferred delete, which has to be
 * delivered before its pointer reads null.
 */
#include "tests/prefs/StatusEditorFixture.h"

#include <QHeaderView>
#include <QPushButton>
#include <QTest>

namespace pax::testing {
namespace {

using OrderedEditor = StatusEditorFixture;

TEST_F(OrderedEditor, OpensWithTheStoredChoicesInTheirOrderAndColours) {
    // The names are deliberately out of alphabetical order, so a window that sorted them or
    // ignored the stored order would fail.
    store({{"Vacation", blue}, {"In", green}, {"Out", red}});
    // The widths are a comma-separated list, one for each column: the first takes the full width,
    // and the 0 hides the second, as the column checks below confirm.
    open().setColumnWidths(QStringLiteral("100%,0"));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Status Options"));
    EXPECT_EQ(shown(), QStringList({"Vacation 0.0.255", "In 0.255.0", "Out 255.0.0"}));
    EXPECT_EQ(inits, 1);
    EXPECT_TRUE(fake.states->defined(QStringLiteral("statusList")));
    EXPECT_FALSE(rows().isColumnHidden(0));
    EXPECT_TRUE(rows().isColumnHidden(1));
    EXPECT_EQ(rows().selectedRow(), -1);
}

TEST_F(OrderedEditor, PaintsEachNameInItsColourButASelectedOneInTheSelectionsColour) {
    store({{"In", green}, {"Out", red}});
    open().setColumnWidths(QStringLiteral("100%,0"));
    QPalette palette = rows().palette();
    // Yellow is neither of the two status colours, so a yellow pixel in the selected row can only
    // come from the selection's text colour.
    palette.setColor(QPalette::HighlightedText, QColor(0xFFFF00));
    rows().setPalette(palette);
    rows().selectRow(1);
    const QImage shot = rows().viewport()->grab().toImage();
    // Looks for at least one pixel of exactly this colour inside the row's first cell. Blended
    // edge pixels of the letters do not match, so the text must have some fully covered pixels.
    auto rowHolds = [&](int row, QColor color) {
        const QRect cell = rows().visualRect(rows().model()->index(row, 0));
        for (int y = cell.top(); y <= cell.bottom(); ++y) {
            for (int x = cell.left(); x <= cell.right(); ++x) {
                if (shot.pixelColor(x, y) == color) {
                    return true;
                }
            }
        }
        return false;
    };
    EXPECT_TRUE(rowHolds(0, Qt::green));
    EXPECT_FALSE(rowHolds(0, Qt::red));
    EXPECT_TRUE(rowHolds(1, QColor(0xFFFF00)));
    EXPECT_FALSE(rowHolds(1, Qt::red)) << "no red on the selection";
}

TEST_F(OrderedEditor, ATableWithoutAnOrderOpensEmptyAfterOneInit) {
    // Only the order entry is removed; the choices themselves stay in the list. The rows come from
    // the order, so the table is empty all the same.
    fake.list->deleteKey(QStringLiteral("_"));
    open();
    EXPECT_EQ(rows().rowCount(), 0);
    EXPECT_EQ(inits, 1);
}

// A damaged file: the order names a choice the list lacks. It is shown in black and kept.
TEST_F(OrderedEditor, ANameWithoutAChoiceIsShownInBlackAndKept) {
    store({{"In", green}});
    // Written after store(), so the order changes only in the list in memory, which is what the
    // window reads. Ghost has no entry of its own.
    fake.list->set_(QStringLiteral("_"), QStringLiteral("In\tGhost"));
    open();
    EXPECT_EQ(shown(), QStringList({"In 0.255.0", "Ghost 0.0.0"}));
    window->OK_but->click();
    // Before OK there was no status object for Ghost, which stored() would report as "none".
    // Reading 0.0.0 shows that OK wrote a real black one.
    EXPECT_EQ(stored(), QStringList({"In 0.255.0", "Ghost 0.0.0"}));
}

TEST_F(OrderedEditor, EnablesTheButtonsFromTheSelection) {
    struct Case {
        bool preventDeleteAll;
        int rowCount;
        int selected;
        bool edit, del, up, down;
    };
    // Edit needs a selected row, up a row above it and down a row below it. Delete needs a
    // selection too, and with preventDeleteAll also more than one row: {true, 2, 0} allows it,
    // {true, 1, 0} does not. A selection of -1 means none.
    const Case cases[] = {
        {false, 3, 0, true, true, false, true},  {false, 3, 2, true, true, true, false},
        {false, 3, 1, true, true, true, true},   {false, 3, -1, false, false, false, false},
        {true, 2, 0, true, true, false, true},   {true, 1, 0, true, false, false, false},
        {false, 1, 0, true, true, false, false},
    };
    const QList<std::pair<QString, Color>> three{{"In", green}, {"Out", red}, {"Vacation", blue}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << c.preventDeleteAll << " " << c.rowCount << " " << c.selected);
        store(three.mid(0, c.rowCount));
        open(c.preventDeleteAll);
        rows().selectRow(c.selected);
        EXPECT_EQ(window->Edit_but->isEnabled(), c.edit);
        EXPECT_EQ(window->Delete_but->isEnabled(), c.del);
        EXPECT_EQ(window->up_but->isEnabled(), c.up);
        EXPECT_EQ(window->down_but->isEnabled(), c.down);
        EXPECT_TRUE(window->New_but->isEnabled() && window->factory_but->isEnabled());
        // Deleted directly, not through a close, so nothing is saved between the cases and the
        // next open() starts with no window.
        delete window.data();
    }
}

TEST_F(OrderedEditor, TheLastRowIsNeverDeletedWhenDeletingAllIsPrevented) {
    store({{"In", green}});
    open(true);
    rows().selectRow(0);
    // Delete is disabled here; its action is still guarded.
    QMetaObject::invokeMethod(window->Delete_but, "clicked");
    EXPECT_EQ(rows().rowCount(), 1);
    EXPECT_EQ(fake.beeps, 1);
}

TEST_F(OrderedEditor, MovedRowsKeepTheirColoursThroughOk) {
    store({{"In", green}, {"Out", red}, {"Vacation", blue}, {"Lunch", black}});
    open();
    // From In, Out, Vacation, Lunch the two ups give Vacation, In, Out, Lunch. The down gives
    // Vacation, Out, In, Lunch, and the drag puts Lunch in front. The selection has to follow each
    // moved row, since the second up acts on whatever is selected.
    rows().selectRow(2);
    window->up_but->click(); // Vacation second
    EXPECT_EQ(rows().selectedRow(), 1);
    window->up_but->click(); // Vacation first
    rows().selectRow(1);
    window->down_but->click(); // In third
    rows().moveRow(3, 0);      // Lunch dragged to the top
    // In was selected at row 2 before the drag; now the dragged row is.
    EXPECT_EQ(rows().selectedRow(), 0);
    EXPECT_EQ(shown(),
              QStringList({"Lunch 0.0.0", "Vacation 0.0.255", "Out 255.0.0", "In 0.255.0"}));
    EXPECT_EQ(stored().first(), QStringLiteral("In 0.255.0")); // nothing saved before OK
    window->OK_but->click();
    EXPECT_EQ(stored(),
              QStringList({"Lunch 0.0.0", "Vacation 0.0.255", "Out 255.0.0", "In 0.255.0"}));
    // Four moves and one OK make a single notification, and it comes before the menus are rebuilt.
    EXPECT_EQ(fake.calls, QStringList({"notified choicesList", "menus"}));
    runDeferredDeletes();
    EXPECT_TRUE(window.isNull());
}

TEST_F(OrderedEditor, AHeadingClickSortsOnlyWhenSortable) {
    for (const bool sortable : {true, false}) {
        SCOPED_TRACE(sortable);
        store({{"Out", red}, {"Vacation", blue}, {"In", green}});
        open(false, sortable);
        // Calling the signal stands in for a mouse click on the heading, so no coordinates are
        // needed.
        rows().horizontalHeader()->sectionClicked(0);
        window->OK_but->click();
        // The sort moves whole rows: each name still has its own colour when stored.
        EXPECT_EQ(stored(), sortable
                                ? QStringList({"In 0.255.0", "Out 255.0.0", "Vacation 0.0.255"})
                                : QStringList({"Out 255.0.0", "Vacation 0.0.255", "In 0.255.0"}));
        runDeferredDeletes();
    }
}

TEST_F(OrderedEditor, FactoryDefaultsShowTheDefaultOrderAndOnlyOkStoresThem) {
    store({{"Lunch", black}, {"In", red}});
    open();
    window->factory_but->click();
    // In was stored red and comes back green, so the defaults replace the colours as well as the
    // names and their order.
    const QStringList defaults{"In 0.255.0", "Out 255.0.0", "Vacation 0.0.255"};
    EXPECT_EQ(shown(), defaults);
    window->Cancel_but->click();
    EXPECT_EQ(stored(), QStringList({"Lunch 0.0.0", "In 255.0.0"}));
    EXPECT_TRUE(fake.calls.isEmpty());
    // The cancelled window must be gone before open() points the fixture at a second one.
    runDeferredDeletes();

    open();
    window->factory_but->click();
    window->OK_but->click();
    EXPECT_EQ(stored(), defaults);
    // stored() follows the order and would miss an entry left behind outside it, so the keys are
    // checked directly. Lunch was in the file before OK and must have been removed, not merely
    // dropped from the order.
    const preferencesOrdered reread = storedFile();
    EXPECT_FALSE(reread.defined(QStringLiteral("Lunch")));
    EXPECT_FALSE(reread.defined(QStringLiteral("Meeting")));
}

TEST_F(OrderedEditor, DeletingEveryRowStoresAListWithoutOrder) {
    store({{"In", green}, {"Out", red}});
    open();
    for (int i = 0; i < 2; ++i) {
        // Row 0 is chosen each time because the remaining row moves up after a delete.
        rows().selectRow(0);
        window->Delete_but->click();
    }
    EXPECT_EQ(rows().rowCount(), 0);
    window->OK_but->click();
    const preferencesOrdered reread = storedFile();
    // With no rows left the order entry is absent, not an empty text, and getOrder() answers null
    // for it.
    EXPECT_FALSE(reread.defined(QStringLiteral("_")));
    EXPECT_EQ(reread.getOrder(), nullptr);
}

// A plain window: Return presses OK and Escape Cancel, wherever the focus is.
TEST_F(OrderedEditor, ReturnPressesOkAndEscapeCancels) {
    for (const auto key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
        SCOPED_TRACE(key);
        store({{"In", green}, {"Out", red}});
        open();
        window->activateWindow();
        // Keys reach a widget through the focus of an active window, so the test stops here if the
        // window does not become active.
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
        rows().selectRow(0);
        // The deletion gives the two endings different files: OK leaves only Out, while Cancel
        // keeps both rows. The focus then goes to the table to show that it does not keep these
        // keys for itself.
        window->Delete_but->click();
        rows().setFocus();
        QTest::keyClick(&rows(), key);
        runDeferredDeletes();
        EXPECT_TRUE(window.isNull());
        EXPECT_EQ(stored(), key == Qt::Key_Escape ? QStringList({"In 0.255.0", "Out 255.0.0"})
                                                  : QStringList({"Out 255.0.0"}));
    }
}

// The File menu's Close or the window system: counted as Cancel, so the window goes.
TEST_F(OrderedEditor, AnyOtherCloseIsACancel) {
    store({{"In", green}, {"Out", red}});
    open();
    rows().selectRow(0);
    // An unsaved edit must be there, or a close that stored the rows would pass unnoticed.
    window->Delete_but->click();
    window->close();
    runDeferredDeletes();
    EXPECT_TRUE(window.isNull());
    EXPECT_EQ(stored(), QStringList({"In 0.255.0", "Out 255.0.0"}));
    EXPECT_TRUE(fake.calls.isEmpty());
}

TEST_F(OrderedEditor, NameExistsInAnyLetterCase) {
    store({{"In", green}});
    open();
    EXPECT_TRUE(window->nameExists(QStringLiteral("in")));
    EXPECT_FALSE(window->nameExists(QStringLiteral("Out")));
    rows().selectRow(0);
    window->Delete_but->click();
    // The deletion is not saved yet, so the answer comes from the rows on screen and not from the
    // stored list. A name just deleted is free to be used again.
    EXPECT_FALSE(window->nameExists(QStringLiteral("In")));
}

} // namespace
} // namespace pax::testing
