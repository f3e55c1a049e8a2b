/*
 * Exercises the main window as a whole: the user list, its colours, sorting and columns, the help
 * tag, closing, the tools items, the administration window and the stored state. Tests put users
 * and their data into the shared directory, build the window with make(), and read back the cells,
 * the painted pixels or the calls that the context wrote down. A user added under an attached
 * window needs refilled() before the rows are read; a change of availability shows in the count
 * without it. Saved layouts go through states, which a second window or openStates() reads again.
 */
#include "ui/main/windowMain.h"
#include "core/aHash.h"
#include "roster/HVstatus.h"
#include "roster/rosterData.h"
#include "settings/TextAttributes.h"
#include "tests/ui_main/MainWindowsFixture.h"
#include "tests/ui_main/RecordingMainContext.h"
#include "ui/main/HVdestsListBoxHandler.h"
#include "ui/main/WindowLog.h"
#include "ui/main/lbKnownCell.h"
#include "ui/main/listCells.h"
#include "ui/main/statusArea.h"
#include "ui/main/statusButton.h"
#include "ui/main/windowMainContext.h"
#include "ui/main/windowMainState.h"

#include <QFileDialog>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QMenuBar>
#include <QTest>

#include <functional>

namespace pax::testing {
namespace {

class RecordingEnabler : public menuItemEnabler {
public:
    void enableItem(const QString& itemName) override { enabled << itemName; }
    QStringList enabled;
};

// A stand-in for the administration window: its close tells the main window, as the real one's
// does.
class FakeAdmin : public QWidget {
public:
    explicit FakeAdmin(windowMain& main) : m_main(main) {
        setAttribute(Qt::WA_DeleteOnClose);
        setObjectName(QStringLiteral("admin"));
    }

protected:
    void closeEvent(QCloseEvent* event) override {
        ++closes;
        // Calls back into the main window while the close is still under way. When the main window
        // itself asked for the close, setWindowAdminState is thereby entered a second time.
        m_main.setWindowAdminState(false);
        QWidget::closeEvent(event);
    }

private:
    windowMain& m_main;

public:
    int closes = 0;
};

class WindowMainTest : public MainWindowsFixture {
protected:
    // Builds the window over the current directory and gives it the context at once, so users seen
    // before make() are in the list and those seen later come through the directory's notices.
    std::unique_ptr<windowMain> make() {
        auto window = std::make_unique<windowMain>(states, directory.get(), screens);
        window->setContext(&context);
        return window;
    }
    // Each row's four cells joined by "|".
    static QStringList rows(const windowMain& window) {
        QStringList result;
        const QTableWidget& list = *window.users();
        for (int row = 0; row < list.rowCount(); ++row) {
            QStringList cells;
            for (int column = 0; column < 4; ++column) {
                cells << listCells::text(list, row, column);
            }
            result << cells.join(u'|');
        }
        return result;
    }
    static QStringList names(const windowMain& window) {
        QStringList result;
        for (int row = 0; row < window.users()->rowCount(); ++row) {
            result << listCells::text(*window.users(), row, windowMain::kColumnName);
        }
        return result;
    }
    // Status and notes get the same date, so the second call must be accepted although its date is
    // not later than the first one's.
    void setRoster(const QString& name, const QString& status, const QString& notes,
                   const QString& date) {
        directory->changeData(name, rosterKeys::status, status, date);
        directory->changeData(name, rosterKeys::notes, notes, date);
    }
    // The colours painted in a row of the list, the stripe's and the text's.
    static QSet<QRgb> coloursOfRow(windowMain& window, int row) {
        const QImage image = window.users()->viewport()->grab().toImage();
        // Column 1 serves to find the row's top and bottom; the loop below runs over the whole
        // width, so the stripe and the text of the other columns are counted too.
        const QRect cells = window.users()->visualRect(window.users()->model()->index(row, 1));
        QSet<QRgb> colours;
        for (int y = cells.top(); y <= cells.bottom(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                // The mask takes off the alpha byte, so an opaque white 0xFFFFFFFF compares equal
                // to 0xFFFFFF.
                colours.insert(image.pixel(x, y) & 0xFFFFFF);
            }
        }
        return colours;
    }

    RecordingMainContext context{clock};
};

TEST_F(WindowMainTest, HasItsLayoutAndListsEveryUserWithHisRosterData) {
    see("ben", "127.0.0.2");
    seeUnavailable("Cal", "127.0.0.4");
    see("Ann", "127.0.0.3");
    setRoster("Ann", "Out", "at lunch", "1700000000");
    const auto window = make();
    window->show();

    EXPECT_EQ(window->windowTitle(), "Paxtell");
    EXPECT_EQ(window->size(), QSize(450, 200));
    EXPECT_EQ(window->minimumSize(), QSize(400, 80));
    lbKnownCell& list = *window->users();
    EXPECT_EQ(list.objectName(), "users");
    QStringList headings;
    for (int column = 0; column < list.columnCount(); ++column) {
        headings << list.horizontalHeaderItem(column)->text();
    }
    EXPECT_EQ(headings, QStringList({"Status", "Name", "Notes", "Date"}));
    EXPECT_EQ(window->usersLayout().headingIndex(), -1) << "no sort column";
    // The third field of the stored widths is Notes, and "*" there stands for whatever width the
    // other columns leave.
    EXPECT_EQ(window->usersLayout().columnWidths().section(',', 2, 2), "*") << "Notes: the rest";

    const QStringList shown = rows(*window);
    ASSERT_EQ(shown.size(), 3);
    EXPECT_TRUE(shown[0].startsWith("Out|Ann|at lunch|")) << qPrintable(shown[0]);
    EXPECT_FALSE(shown[0].endsWith('|')) << "the date is shown";
    EXPECT_EQ(shown[1], "|ben||") << "no date known: an empty cell";
    EXPECT_EQ(names(*window), QStringList({"Ann", "ben", "Cal"})) << "sorted without letter case";
    EXPECT_EQ(window->status_txt()->text(), "3 users (2 online)");
    EXPECT_EQ(window->status_txt()->textFormat(), Qt::PlainText);
    EXPECT_TRUE(window->findChild<QLabel*>("scanning")->isVisible()) << "until a scan ends";
    EXPECT_EQ(window->status_bvl()->text(), "Status");
    EXPECT_TRUE(window->status_pop()->isHidden());
}

TEST_F(WindowMainTest, FollowsTheDirectoryAndStopsWhenDetached) {
    see("Ann", "127.0.0.3");
    auto window = make();
    see("Dan", "127.0.0.5");
    refilled(window->destsHandler());
    EXPECT_EQ(names(*window), QStringList({"Ann", "Dan"}));
    directory->setUnavailable("Ann");
    EXPECT_EQ(window->status_txt()->text(), "2 users (1 online)");

    window->setDirectory(nullptr);
    EXPECT_EQ(window->users()->rowCount(), 0);
    see("Bea", "127.0.0.4");
    EXPECT_EQ(window->users()->rowCount(), 0);
    // Attaching reads the directory afresh, so Bea, who arrived while the window was detached,
    // appears without a wait for a refill.
    window->setDirectory(directory.get());
    EXPECT_EQ(names(*window), QStringList({"Ann", "Bea", "Dan"}));
    window.reset();
    see("Cal", "127.0.0.6"); // would reach the destroyed window if it were still registered
    directory->setUnavailable("Dan");
    EXPECT_EQ(events.last(), "changed Dan 2") << "the directory's other observers still hear";
}

TEST_F(WindowMainTest, StripesAndTextColoursFollowTheSettingsAndRepaintAtOnce) {
    aHash choices;
    // Blue is set for the status "Out" alone. Ann's status finds it; Ben's "In" finds no choice
    // and falls back to black.
    choices.set("Out", Variant(std::make_shared<HVstatus>(Color{0, 0, 255})));
    see("Ann", "127.0.0.3");
    seeUnavailable("Ben", "127.0.0.4");
    setRoster("Ann", "Out", "back at three", "1700000000");
    setRoster("Ben", "In", "on the road", "1700000000");
    const auto window = make();
    window->setStatusChoices(&choices);
    window->show();
    // These hold plain red, green and blue without alpha, to match what coloursOfRow returns. The
    // variable blue is the tint of the odd rows, not the 0x0000FF of the status choice.
    const QRgb white = 0xFFFFFF, blue = 0xE2EDFF, red = 0xFF0000, green = 0x00FF00;

    // With colouring by status off, the text follows availability: Ann on line in red, Ben off
    // line in green.
    window->setUseStatusColoring(false);
    window->setOnLineUsersColor(QColor(red));
    window->setOffLineUsersColor(QColor(green));
    QSet<QRgb> ann = coloursOfRow(*window, 0);
    QSet<QRgb> ben = coloursOfRow(*window, 1);
    EXPECT_TRUE(ann.contains(white) && !ann.contains(blue)) << "row 0 is white";
    EXPECT_TRUE(ben.contains(blue)) << "row 1 is light blue";
    EXPECT_TRUE(ann.contains(red) && !ann.contains(green)) << "available: the on-line colour";
    EXPECT_TRUE(ben.contains(green) && !ben.contains(red)) << "unavailable: the off-line colour";

    window->setOnLineUsersColor(QColor(0x800080));
    EXPECT_TRUE(coloursOfRow(*window, 0).contains(0x800080)) << "a new colour shows at once";

    window->setUseStatusColoring(true);
    ann = coloursOfRow(*window, 0);
    ben = coloursOfRow(*window, 1);
    EXPECT_TRUE(ann.contains(0x0000FF) && !ann.contains(0x800080)) << "the status's colour";
    EXPECT_TRUE(ben.contains(0x000000) && !ben.contains(green)) << "no choice: black";

    // A selected row is drawn in the desktop's selection colours, whatever its own.
    QPalette palette = window->users()->palette();
    palette.setColor(QPalette::Highlight, QColor(0x101060));
    palette.setColor(QPalette::HighlightedText, QColor(0xFFFF00));
    window->users()->setPalette(palette);
    window->users()->selectRow(0);
    ann = coloursOfRow(*window, 0);
    EXPECT_TRUE(ann.contains(0xFFFF00) && ann.contains(0x101060));
    EXPECT_FALSE(ann.contains(0x0000FF)) << "not the status colour on the selection";
}

TEST(rosterRowColoursTest, StripesAndTextColoursByTheRules) {
    EXPECT_EQ(rosterRowColours::stripe(0), QColor(255, 255, 255));
    EXPECT_EQ(rosterRowColours::stripe(1), QColor(0xE2, 0xED, 0xFF));
    // Rows alternate by even and odd number, so 2 is white like 0.
    EXPECT_EQ(rosterRowColours::stripe(2), QColor(255, 255, 255));
    rosterRowColours colours;
    colours.onLine = Qt::red;
    colours.offLine = Qt::green;
    const QVariant yellow = QColor(Qt::yellow);
    // With byStatus on, the status value's colour is used, or black if it has none, whatever the
    // name's tag says. With it off, the tag decides: "1" is on line, while "2" and a missing tag
    // are off line, and the status colour is ignored.
    const struct {
        bool byStatus;
        QVariant status;
        QVariant name;
        QColor expected;
    } cases[] = {
        {true, yellow, "2", Qt::yellow},        {true, QVariant(), "1", Qt::black},
        {false, yellow, "1", Qt::red},          {false, yellow, "2", Qt::green},
        {false, yellow, QVariant(), Qt::green},
    };
    for (const auto& example : cases) {
        colours.useStatusColoring = example.byStatus;
        EXPECT_EQ(colours.text(example.status, example.name), example.expected)
            << example.byStatus << ' ' << example.name.toString().toStdString();
    }
}

// Date sorts by the stored "+d" text, not by the local date shown; a refill keeps the sort.
TEST_F(WindowMainTest, TheDateColumnSortsByTheStoredDateOthersByText) {
    see("Ann", "127.0.0.3");
    see("Ben", "127.0.0.4");
    see("Cal", "127.0.0.5");
    // Seconds since the epoch at noon local time on the first of the month. In 2024 these numbers
    // have ten digits, so comparing them as text gives the same order as comparing the dates.
    const auto stamp = [](int month) {
        return QString::number(QDateTime(QDate(2024, month, 1), QTime(12, 0)).toSecsSinceEpoch());
    };
    // Months 12, 2 and 10 would come out as 10, 12, 2 if text starting with the month were sorted,
    // but as 2, 10, 12 by the stored date.
    setRoster("Ann", "In", "", stamp(12));
    setRoster("Ben", "In", "", stamp(2));
    setRoster("Cal", "In", "", stamp(10));
    const auto window = make();

    window->users()->sortByColumn(windowMain::kColumnDate, Qt::AscendingOrder);
    EXPECT_EQ(names(*window), QStringList({"Ben", "Cal", "Ann"}));
    // Month 11 has to land between Cal at 10 and Ann at 12, so a refill that appended the new row
    // or lost the sort would fail.
    see("Dan", "127.0.0.6");
    setRoster("Dan", "In", "", stamp(11));
    refilled(window->destsHandler());
    EXPECT_EQ(names(*window), QStringList({"Ben", "Cal", "Dan", "Ann"}));
    window->users()->sortByColumn(windowMain::kColumnName, Qt::DescendingOrder);
    EXPECT_EQ(names(*window), QStringList({"Dan", "Cal", "Ben", "Ann"}));
}

// Ann's row as a user would have it: the longest default status, a long name, a late date.
class WindowMainColumns : public WindowMainTest {
protected:
    WindowMainColumns() {
        see(kName, "127.0.0.3");
        const qint64 late = QDateTime(QDate(2026, 12, 28), QTime(23, 58)).toSecsSinceEpoch();
        setRoster(kName, "Vacation", "Back on Friday", QString::number(late));
    }
    static int column(windowMain& window, int index) {
        return window.users()->horizontalHeader()->sectionSize(index);
    }
    // Every column holds its heading whole (the header's own measure, sort mark included),
    // and each fixed column the row's text; the Date column ends inside the list.
    static void expectEveryColumnFits(windowMain& window) {
        QHeaderView& header = *window.users()->horizontalHeader();
        for (int index = 0; index < 4; ++index) {
            SCOPED_TRACE(index);
            EXPECT_GE(column(window, index), header.sectionSizeHint(index));
            const QString text = listCells::text(*window.users(), 0, index);
            // Notes takes whatever width is left, so its text may be cut; its heading, checked
            // above, may not.
            if (index != windowMain::kColumnNotes) {
                EXPECT_GE(column(window, index), window.cellWidth(index, text))
                    << text.toStdString();
            }
        }
        // The left edge of Date plus its width is its right edge; beyond the viewport's width it
        // would be cut off or need scrolling.
        EXPECT_LE(header.sectionViewportPosition(windowMain::kColumnDate) +
                      column(window, windowMain::kColumnDate),
                  window.users()->viewport()->width())
            << "all four columns are in the window";
    }
    static inline const QString kName = QStringLiteral("Christabel Hallek");
};

TEST_F(WindowMainColumns, EveryColumnFitsItsHeadingAndAValueAtTheFactoryStyle) {
    const auto window = make();
    window->show();
    window->setUserListTextAttributes(std::make_shared<TextAttributes>()); // the factory style
    expectEveryColumnFits(*window);
    EXPECT_EQ(window->users()->font().pixelSize(), 11);

    // Wider: the notes take the room; narrower: they give it back, the others keep theirs.
    const QString widths = window->usersLayout().columnWidths();
    const int notes = column(*window, windowMain::kColumnNotes);
    // Notes alone takes the extra 100 pixels, and the stored widths stay the same because its
    // field is "*" and not a number.
    window->resize(window->width() + 100, window->height());
    EXPECT_EQ(column(*window, windowMain::kColumnNotes), notes + 100);
    EXPECT_EQ(window->usersLayout().columnWidths(), widths);

    // A larger style measures the columns and the window again.
    window->setUserListTextAttributes(std::make_shared<TextAttributes>(QString(), 18));
    expectEveryColumnFits(*window);
}

// Once the user has sized a column it keeps his width through a change of style, and no column
// narrows past its heading.
TEST_F(WindowMainColumns, AColumnTheUserSizedKeepsItsWidthButNeverHidesItsHeading) {
    const auto window = make();
    window->show();
    QHeaderView& header = *window->users()->horizontalHeader();
    // A resizeSection call counts as the user's own sizing; from then on a new style must not
    // measure Name again.
    header.resizeSection(windowMain::kColumnName, 200);
    window->setUserListTextAttributes(std::make_shared<TextAttributes>(QString(), 18));
    EXPECT_EQ(column(*window, windowMain::kColumnName), 200);
    for (int index = 0; index < 4; ++index) {
        EXPECT_GE(column(*window, index), header.sectionSizeHint(index)) << index;
        // minimumSectionSize holds for the whole header, so it has to be at least as wide as the
        // widest of the four headings.
        EXPECT_GE(header.minimumSectionSize(),
                  QFontMetrics(header.font())
                      .horizontalAdvance(window->users()->horizontalHeaderItem(index)->text()))
            << "the user cannot drag it narrower";
    }
}

// Widths that earlier versions stored before anyone sized a column were measured for another
// screen: they are measured again. Widths of the user's own come back as he left them.
TEST_F(WindowMainColumns, OnlyTheEarlierFactoryWidthsAreMeasuredAgain) {
    for (const QString& stored : {QStringLiteral("55,70,*,120"), QStringLiteral("80,150,*,170")}) {
        SCOPED_TRACE(stored.toStdString());
        auto state = std::make_shared<windowMainState>();
        state->columnWidths = stored;
        state->top = 100;
        state->left = 100;
        state->width = 460;
        state->height = 220;
        state->visible = true;
        // Written under the window's own state name and saved before make(), so the new window
        // finds it as if left by an earlier run.
        states->set_("kelvane", state);
        states->save();
        const auto window = make();
        window->setUserListTextAttributes(std::make_shared<TextAttributes>());
        if (stored.startsWith("55")) {
            expectEveryColumnFits(*window);
        } else {
            EXPECT_EQ(window->usersLayout().columnWidths(), stored);
        }
    }
}

TEST_F(WindowMainTest, ListWidthsAndSortComeBackWithTheWindow) {
    see("Ann", "127.0.0.3");
    {
        // The inner scope destroys the first window before the second is made, so the second has
        // to take its layout from the stored state.
        const auto window = make();
        window->show();
        window->users()->horizontalHeader()->resizeSection(windowMain::kColumnStatus, 90);
        window->users()->sortByColumn(windowMain::kColumnDate, Qt::DescendingOrder);
        window->resize(480, 220); // a resize records the whole state and saves it
    }
    const auto again = make();
    EXPECT_EQ(again->usersLayout().columnWidths().section(',', 0, 0), "90");
    EXPECT_EQ(again->usersLayout().headingIndex(), windowMain::kColumnDate);
    // sortDirection gives -1 for the descending order set above; a headingIndex of -1, by
    // contrast, means no sort column.
    EXPECT_EQ(again->usersLayout().sortDirection(windowMain::kColumnDate), -1);
}

TEST_F(WindowMainTest, TheNotesHelpTagShowsOnlyOverNotesCellsAndIsPlainText) {
    see("Ann", "127.0.0.3");
    see("Ben", "127.0.0.4");
    setRoster("Ann", "In", "<b>back</b> at 3", "1700000000");
    setRoster("Ben", "In", "gone", "1700000000");
    const auto window = make();
    window->show();

    // A real move over Ann's Notes cell.
    lbKnownCell& list = *window->users();
    const QRect annNotes = list.visualRect(list.model()->index(0, windowMain::kColumnNotes));
    QTest::mouseMove(list.viewport(), annNotes.center());
    EXPECT_EQ(window->helpTag(), "<b>back</b> at 3");
    // The tag keeps the notes as typed, while the tooltip has them escaped, so Qt shows the angle
    // brackets and does not make the text bold.
    EXPECT_TRUE(list.toolTip().contains("&lt;b&gt;back")) << qPrintable(list.toolTip());

    window->users_MouseOverCell(1, windowMain::kColumnName);
    EXPECT_EQ(window->helpTag(), "") << "another column";
    window->users_MouseOverCell(1, windowMain::kColumnNotes);
    EXPECT_EQ(window->helpTag(), "gone");
    // The list has rows 0 and 1, so 2 stands for the empty space below them.
    window->users_MouseOverCell(2, windowMain::kColumnNotes);
    EXPECT_EQ(window->helpTag(), "") << "the line below the last row";
    window->users_MouseOverCell(1, windowMain::kColumnNotes);
    window->users_MouseExit();
    EXPECT_EQ(list.toolTip(), "");
    // The exit cleared the tag, but the window still remembers the last cell, so entering that
    // same cell leaves the tag empty. Coming from another cell, as above, sets it.
    window->users_MouseOverCell(1, windowMain::kColumnNotes);
    EXPECT_EQ(window->helpTag(), "") << "the same cell again does not set it again";
}

TEST_F(WindowMainTest, CloseBoxAndCtrlHHideTheProgramAndKeepTheWindow) {
    see("Ann", "127.0.0.3");
    const auto window = make();
    window->show();

    // close() returns false because the window refuses the close event and asks the context to
    // hide the program instead.
    EXPECT_FALSE(window->close());
    EXPECT_TRUE(window->isVisible());
    QTest::keyClick(window->users(), Qt::Key_H, Qt::ControlModifier);
    // Shift together with Ctrl still hides, while the bare H does not: the close and two key
    // presses make the three calls.
    QTest::keyClick(window->users(), Qt::Key_H, Qt::ControlModifier | Qt::ShiftModifier);
    QTest::keyClick(window->users(), Qt::Key_H);
    EXPECT_EQ(context.calls, QStringList({"hide", "hide", "hide"}));

    // Quitting closes it and records the list's layout, without saving it.
    window->users()->horizontalHeader()->resizeSection(windowMain::kColumnStatus, 77);
    // With quit set the same close is let through. The width 77 reaches the state in memory; the
    // state read from the store still has the width from before, as nothing was saved.
    context.quit = true;
    EXPECT_TRUE(window->close());
    const auto recorded = std::dynamic_pointer_cast<windowMainState>(window->myState());
    ASSERT_NE(recorded, nullptr);
    EXPECT_TRUE(recorded->columnWidths.startsWith("77,"));
    const auto stored = openStates()->get("kelvane").objectAs<windowMainState>();
    ASSERT_NE(stored, nullptr);
    EXPECT_FALSE(stored->columnWidths.startsWith("77,"));
}

TEST_F(WindowMainTest, ToolsItemsEnableAndActAsTheWindowSays) {
    const auto window = make();
    RecordingEnabler items;
    window->enableMenuItems(items);
    EXPECT_EQ(items.enabled, QStringList({"ToolsAdminister", "ToolsScanNetwork"}));
    context.canScan = false; // a scan runs
    items.enabled.clear();
    window->enableMenuItems(items);
    EXPECT_EQ(items.enabled, QStringList({"ToolsAdminister"}));

    // The item's name is matched without regard to letter case. canScan is still false here, yet
    // the scan reaches the context, so enabling is not checked again when the item acts.
    EXPECT_TRUE(window->menuItemAction("toolsscannetwork"));
    EXPECT_EQ(context.calls, QStringList({"scan"}));
    EXPECT_FALSE(window->menuItemAction("EditCopy"));
}

TEST_F(WindowMainTest, OneAdministrationWindowAtATimeAndItsCloseIsHarmless) {
    const auto window = make();
    int made = 0;
    // The window gets its administration window from this factory; counting the calls shows
    // whether one was made or the existing one used again.
    window->makeWindowAdmin = [&]() -> QWidget* {
        ++made;
        auto* admin = new FakeAdmin(*window);
        admin->show();
        return admin;
    };
    window->menuItemAction("ToolsAdminister");
    // A QPointer becomes null when its object is deleted, so it can be asked after the close; a
    // plain pointer would dangle.
    QPointer<QWidget> first = window->windowAdmin();
    ASSERT_NE(first, nullptr);
    // Hidden but not closed, it still counts as the one window, so the item shows it again and the
    // factory is not called.
    first->hide();
    window->menuItemAction("ToolsAdminister");
    EXPECT_EQ(made, 1);
    EXPECT_EQ(window->windowAdmin(), first.data());
    EXPECT_EQ(context.calls, QStringList({"show admin"})) << "shown again through the hider";

    // closeEvent runs at once and calls setWindowAdminState(false), which makes windowAdmin() null
    // before the widget itself is deleted.
    first->close(); // the user's close: it calls back
    EXPECT_EQ(window->windowAdmin(), nullptr);
    // The deletion that WA_DeleteOnClose asks for is posted as an event, and no event loop runs
    // here to deliver it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull());

    window->setWindowAdminState(true);
    EXPECT_EQ(made, 2) << "after its close a new one";
    auto* second = static_cast<FakeAdmin*>(window->windowAdmin());
    // Closing from this side runs the fake's closeEvent, which calls the same method with false
    // again. That nested call must find nothing left to do, or the close would go round once more.
    window->setWindowAdminState(false); // the program's close: the call back changes nothing
    EXPECT_EQ(window->windowAdmin(), nullptr);
    window->setWindowAdminState(false);
    EXPECT_EQ(made, 2);
    (void)second;
}

TEST_F(WindowMainTest, TheTextStyleIsKeptAndAppliedAgain) {
    const auto window = make();
    const QFont before = window->users()->font();
    window->setUserListTextAttributes(nullptr);
    EXPECT_EQ(window->users()->font(), before) << "nothing kept: nothing applied";

    auto style = std::make_shared<TextAttributes>(QStringLiteral("Sans"), 17);
    style->bold = true;
    window->setUserListTextAttributes(style);
    EXPECT_TRUE(window->users()->font().bold());
    // The font is put back by hand so that the next call has something to undo: passing null means
    // applying the style already held, not clearing it.
    window->users()->setFont(before);
    window->setUserListTextAttributes(nullptr);
    EXPECT_TRUE(window->users()->font().bold()) << "the kept style again";
}

TEST_F(WindowMainTest, TheMenuBarSitsAboveTheList) {
    const auto window = make();
    auto* bar = new QMenuBar;
    bar->addMenu("Status");
    window->setMenuBar(bar);
    window->show();
    EXPECT_EQ(bar->parentWidget(), window.get());
    EXPECT_LE(bar->geometry().bottom(), window->users()->geometry().top());
}

// Both windows keep their places under their own names in the store of window states.
TEST_F(WindowMainTest, TheWindowsRememberTheirPlacesUnderTheirStateNames) {
    // Each pair has a state name and a maker for the window, so one loop checks both through their
    // shared base winStateWindow.
    const std::vector<std::pair<QString, std::function<std::unique_ptr<winStateWindow>()>>>
        windows = {
            {"kelvane", [&] { return make(); }},
            {"log",
             [&] {
                 WindowLog::services context;
                 context.winStates = states;
                 context.screens = screens;
                 return std::make_unique<WindowLog>(std::move(context));
             }},
        };
    for (const auto& [name, makeWindow] : windows) {
        SCOPED_TRACE(name.toStdString());
        QPoint placed;
        {
            // The window is destroyed before the store is read, and its place must be found there
            // without a further call.
            const auto window = makeWindow();
            EXPECT_EQ(window->myStateName(), name);
            window->show();
            window->move(200, 150);
            placed = window->geometry().topLeft(); // the content, inside the frame
        }
        const auto stored = openStates()->get(name).objectAs<windowState>();
        ASSERT_NE(stored, nullptr);
        EXPECT_EQ(QPoint(stored->left, stored->top), placed);
        const auto again = makeWindow();
        EXPECT_EQ(again->geometry().topLeft(), placed);
    }
}

} // namespace
} // namespace pax::testing
