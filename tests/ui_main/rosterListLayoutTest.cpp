/*
 * Saves and restores the main window's state, which is its geometry, visibility, column widths and
 * sort order, and finds the cell under the mouse in the user list. The state tests put a fake
 * window around either a recording layout or one on a real table, read a state from it or apply
 * one to it, and compare the two sides. The list tests use a table of fixed cell sizes, so that
 * pixel positions can be worked out by hand.
 */
#include "ui/main/rosterListLayout.h"
#include "core/SerializableStuff.h"
#include "settings/myFactory.h"
#include "tests/support/FakeScreens.h"
#include "ui/main/lbKnownCell.h"
#include "ui/main/windowMainState.h"

#include <QHeaderView>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace pax::testing {
namespace {

// A window of fixed geometry whose list layout is either a real list's or a recording one.
class FakeMainWindow : public mainStateWindow {
public:
    explicit FakeMainWindow(rosterListLayout& layout) : layout(layout) {}
    QRect windowGeometry() const override { return geometry; }
    QSize windowMinimumSize() const override { return {10, 10}; }
    bool windowVisible() const override { return visible; }
    // The interface passes top before left and height before width, the reverse of Qt's order, so
    // the arguments are swapped here and in resizeWindow().
    void moveWindow(qint32 top, qint32 left) override { geometry.moveTo(left, top); }
    void resizeWindow(qint32 height, qint32 width) override {
        geometry.setSize({width, height});
        // Runs in the middle of a resize, which lets a test record the state while it is still
        // being applied.
        if (onResize) {
            onResize();
        }
    }
    void showWindow(bool show) override { visible = show; }
    rosterListLayout& usersLayout() override { return layout; }
    const rosterListLayout& usersLayout() const override { return layout; }

    // A reference, so the layout has to outlive the window; the tests declare it first.
    rosterListLayout& layout;
    QRect geometry{20, 60, 450, 200};
    bool visible = true;
    std::function<void()> onResize;
};

class RecordingLayout : public rosterListLayout {
public:
    QString columnWidths() const override { return widths; }
    void setColumnWidths(const QString& text) override { widths = text; }
    qint32 headingIndex() const override { return heading; }
    void setHeadingIndex(qint32 column) override { heading = column; }
    qint32 sortDirection(qint32 column) const override { return directions.value(column); }
    void setSortDirection(qint32 column, qint32 direction) override {
        directions.insert(column, direction);
    }
    QString widths = QStringLiteral("55,70,*,120");
    qint32 heading = 1;
    // A column without an entry reads as direction 0, which neither sort direction uses.
    QHash<qint32, qint32> directions{{0, -1}, {1, 1}};
};

const FakeScreens kScreens{{QRect(0, 0, 1024, 768), QRect(0, 22, 1024, 746)}};

// The last line also ends with a line break, so splitting leaves an empty piece at the end, which
// is removed.
QStringList lines(const QString& text) {
    QStringList result = text.split(QStringLiteral("\r\n"));
    result.removeLast();
    return result;
}

TEST(WindowMainStateTest, WritesAndReadsItsElevenLines) {
    RecordingLayout layout;
    FakeMainWindow window(layout);
    const windowMainState state(window);
    // A first letter gives the type: s for text, i for a whole number, b for true or false. After
    // the widths, sort column, direction and three texts come top, left, height and width, so the
    // rectangle (20, 60, 450, 200) is written as 60, 20, 200, 450.
    EXPECT_EQ(lines(state.serialize()), QStringList({"s55,70,*,120", "i1", "i1", "se1", "se2",
                                                     "se3", "i60", "i20", "i200", "i450", "bt"}));

    windowMainState read;
    EXPECT_TRUE(read.unserialize("s80,*\r\ni-1\r\ni-1\r\nsx\r\nsy\r\nsz\r\ni5\r\ni6\r\ni7\r\ni8\r\n"
                                 "bf\r\n"));
    EXPECT_EQ(read.columnWidths, "80,*");
    EXPECT_EQ(read.sortColumn, -1);
    EXPECT_EQ(read.sortDirection, -1);
    EXPECT_EQ(QList<qint32>({read.top, read.left, read.height, read.width}),
              QList<qint32>({5, 6, 7, 8}));
    EXPECT_FALSE(read.visible);
    // The texts x, y and z were read but not kept: writing gives e1, e2 and e3 again.
    EXPECT_EQ(lines(read.serialize()).mid(3, 3), QStringList({"se1", "se2", "se3"}));

    auto factory = myFactory::registerFactory();
    windowMainState::registerCreator(*factory);
    EXPECT_NE(std::dynamic_pointer_cast<windowMainState>(
                  SerializableStuff::NewSerializableObject("hvWinState")),
              nullptr);
}

TEST(WindowMainStateTest, NoSortColumnTakesColumnZerosDirection) {
    RecordingLayout layout;
    // Column 0 has direction -1 in the recording layout, while asking it for column -1 would give
    // 0. The -1 expected below can therefore come only from column 0.
    layout.heading = -1;
    FakeMainWindow window(layout);
    const windowMainState state(window);
    EXPECT_EQ(state.sortColumn, -1);
    EXPECT_EQ(state.sortDirection, -1);
}

TEST(WindowMainStateTest, ApplyingRecordsNothingAndOtherWindowsGetGeometryOnly) {
    RecordingLayout layout;
    FakeMainWindow window(layout);
    windowMainState state(window);
    state.columnWidths = "10,*";
    state.sortColumn = 0;
    state.sortDirection = 1;
    state.height = 300;
    // Imitates a window that records its state whenever it is resized. Unless that is ignored
    // during applying, the layout's old "55,70,*,120" would replace "10,*" before it reached the
    // list.
    window.onResize = [&] { state.setStateFromWindow(window); };
    state.setWindowState(window, kScreens, true, false);
    EXPECT_EQ(state.columnWidths, "10,*") << "nothing recorded while applying";
    EXPECT_EQ(window.geometry.height(), 300) << "the size is always restored";
    EXPECT_EQ(layout.widths, "10,*");
    EXPECT_EQ(layout.heading, 0);
    EXPECT_EQ(layout.directions.value(0), 1);
    // The flag has to be down again afterwards, or later changes of the window would not be
    // recorded.
    EXPECT_FALSE(state.initializingState);

    class OtherWindow : public stateWindow {
    public:
        QRect windowGeometry() const override { return geometry; }
        QSize windowMinimumSize() const override { return {}; }
        bool windowVisible() const override { return true; }
        void moveWindow(qint32 top, qint32 left) override { geometry.moveTo(left, top); }
        void resizeWindow(qint32 h, qint32 w) override { geometry.setSize({w, h}); }
        void showWindow(bool) override {}
        QRect geometry;
    } other;
    state.top = 100;
    state.setWindowState(other, kScreens, false, true);
    EXPECT_EQ(other.geometry.top(), 100);
    state.setStateFromWindow(other);
    EXPECT_EQ(state.columnWidths, "10,*") << "another window has no list layout";
}

TEST(WindowMainStateTest, ARealListGetsItsWidthsAndSortBack) {
    lbKnownCell users;
    users.setColumnCount(4);
    // Otherwise the last column would stretch to fill the table and not keep its width of 120.
    users.horizontalHeader()->setStretchLastSection(false);
    tableListLayout layout(users);
    FakeMainWindow window(layout);
    windowMainState state;
    state.columnWidths = "55,70,*,120";
    state.sortColumn = 3;
    state.sortDirection = -1;
    state.width = 450;
    state.height = 200;
    state.setWindowState(window, kScreens, false, true);
    EXPECT_EQ(users.horizontalHeader()->sectionSize(0), 55);
    EXPECT_EQ(users.horizontalHeader()->sectionSize(3), 120);
    EXPECT_EQ(users.horizontalHeader()->sortIndicatorSection(), 3);
    EXPECT_EQ(users.horizontalHeader()->sortIndicatorOrder(), Qt::DescendingOrder);

    // Read from the live table, so this checks the way back too: column 2 is written as "*" again,
    // not as its width in pixels, and descending order as -1.
    const windowMainState back(window);
    EXPECT_EQ(back.columnWidths, "55,70,*,120");
    EXPECT_EQ(back.sortColumn, 3);
    EXPECT_EQ(back.sortDirection, -1);
}

// Columns are 50 pixels wide and rows 20 high, with no frame or row header, so column 0 starts at
// x = 0 and the columns end at 149. Thirty rows need 600 pixels in a list 200 high, which leaves
// room to scroll.
class LbKnownCellTest : public ::testing::Test {
protected:
    LbKnownCellTest() {
        list.setColumnCount(3);
        list.setRowCount(30);
        list.horizontalHeader()->setStretchLastSection(false);
        for (int column = 0; column < 3; ++column) {
            list.setColumnWidth(column, 50);
        }
        list.verticalHeader()->setDefaultSectionSize(20);
        list.verticalHeader()->hide();
        list.setFrameShape(QFrame::NoFrame);
        list.resize(200, 200);
        list.show();
        // Read after show(), when the heading has its place; row 0 starts at this height in the
        // list's own coordinates.
        top = list.viewport()->y();
    }
    lbKnownCell list;
    int top = 0;
};

TEST_F(LbKnownCellTest, FindsRowAndColumnAtTheEdges) {
    EXPECT_EQ(list.inColumn(0), 0);
    EXPECT_EQ(list.inColumn(49), 0);
    EXPECT_EQ(list.inColumn(50), 1);
    EXPECT_EQ(list.inColumn(149), 2);
    EXPECT_EQ(list.inColumn(150), 0) << "right of the last column";
    EXPECT_EQ(list.inRow(top - 1), -1) << "the heading";
    EXPECT_EQ(list.inRow(top), 0);
    EXPECT_EQ(list.inRow(top + 19), 0);
    EXPECT_EQ(list.inRow(top + 20), 1);

    // The scroll bar counts rows, not pixels: at 4, row 4 is the first one visible.
    list.verticalScrollBar()->setValue(4);
    EXPECT_EQ(list.inRow(top - 1), 3) << "scrolled: the row just above the visible ones";
    EXPECT_EQ(list.inRow(top), 4);
}

TEST_F(LbKnownCellTest, ReportsCellsUpToTheCounts) {
    QSignalSpy cells(&list, &lbKnownCell::MouseOverCell);
    list.setRowCount(2);
    list.Event_MouseMove(60, top - 1);
    EXPECT_EQ(cells.count(), 0) << "over the heading of an unscrolled list";
    // With two rows, top + 25 falls in row 1 and top + 45 in row 2, which equals the count and is
    // still reported. At top + 65 it would be row 3, past the count, so no signal comes.
    list.Event_MouseMove(60, top + 25);
    list.Event_MouseMove(10, top + 45);
    list.Event_MouseMove(10, top + 65);
    ASSERT_EQ(cells.count(), 2);
    EXPECT_EQ(cells.at(0), QVariantList({1, 1}));
    EXPECT_EQ(cells.at(1), QVariantList({2, 0})) << "the line below the last row: the count";

    // This position is relative to the viewport, so the heading is not part of it: y = 5 is in row
    // 0 and x = 110 in column 2.
    QTest::mouseMove(list.viewport(), QPoint(110, 5));
    EXPECT_EQ(cells.last(), QVariantList({0, 2}));
}

} // namespace
} // namespace pax::testing
