/*
 * Checks how the compact roster measures, places and paints its lines from a QTreeWidget that the
 * tests fill. fill puts the rows in and clears initialized, lines() then does the measuring, and
 * the size, the lines' positions, the help tag and the painted frame are read afterwards. Expected
 * widths come from the control's own font, so the checks do not rest on one machine's pixel
 * counts. A pointer move before lines() finds no line.
 */
#include "ui/main/textStatusList.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QTextDocument>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace pax::testing {
namespace {

// An onLineTag of "1" gives black text; the tests expect grey for "2" and for an empty tag.
struct Row {
    Row(const char* status, const char* name, const char* notes, const char* onLineTag = "1",
        const char* dateTag = "")
        : status(status), name(name), notes(notes), onLineTag(onLineTag), dateTag(dateTag) {}
    QString status, name, notes, onLineTag, dateTag;
};

// A roster list and the compact roster inside a window, with a fixed-pitch font.
class TextStatusListTest : public ::testing::Test {
protected:
    TextStatusListTest() {
        window.resize(300, 200);
        QFont font(QStringLiteral("DejaVu Sans Mono"));
        font.setPixelSize(12);
        list->setFont(font);
        list->inset = 3;
        list->l = &rows;
        rows.setColumnCount(4);
    }
    void fill(const std::vector<Row>& content) {
        rows.clear();
        for (const Row& row : content) {
            auto* item = new QTreeWidgetItem(&rows, {row.status, row.name, row.notes});
            // The tags travel beside the cells' text under tagRole: availability on column 0, the
            // date on column 3, which gets no text of its own.
            item->setData(0, textStatusList::tagRole, row.onLineTag);
            item->setData(3, textStatusList::tagRole, row.dateTag);
        }
        // Asks for a new measuring; without it the measurements of the previous rows could stand,
        // since one list is filled several times within a test.
        list->initialized = false;
    }
    int width(const QString& text) const {
        return QFontMetrics(list->font()).horizontalAdvance(text);
    }
    int lineHeight() const { return QFontMetrics(list->font()).height(); }
    void pointAt(int y) {
        QMouseEvent move(QEvent::MouseMove, QPointF(5, y), list->mapToGlobal(QPointF(5, y)),
                         Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(list, &move);
    }

    QWidget window;
    textStatusList* list = new textStatusList(&window);
    QTreeWidget rows;
};

TEST_F(TextStatusListTest, SizesItselfOrItsWindowToItsLines) {
    const std::vector<Row> three = {{"In", "Al", ""}, {"Out", "Bo", ""}, {"Gone", "Cy", ""}};
    // The names have two characters each in a fixed-pitch font, so "Cy: Gone" is the widest line.
    // At 7 pixels a character it takes 56: the embedded control becomes 56 + 18 = 74 wide, while
    // the window stays at its least width of 85, as 56 + 15 = 71 is less.
    const int widest = width("Al") + width(": Gone");
    const struct {
        std::vector<Row> content;
        bool dontResizeWin;
        QSize control, window;
    } cases[] = {
        {{}, true, {18, 5}, {300, 200}},
        {{}, false, {100, 30}, {85, 5}},
        {three, true, {widest + 18, 3 * lineHeight() + 5}, {300, 200}},
        {three, false, {100, 30}, {std::max(85, widest + 15), 3 * lineHeight() + 5}},
    };
    for (const auto& [content, dontResizeWin, control, windowSize] : cases) {
        SCOPED_TRACE(::testing::Message() << content.size() << " rows, " << dontResizeWin);
        window.resize(300, 200);
        list->setGeometry(0, 40, 100, 30);
        list->dontResizeWin = dontResizeWin;
        fill(content);
        list->lines();
        EXPECT_EQ(list->size(), control);
        EXPECT_EQ(window.size(), windowSize);
        if (dontResizeWin) {
            // An empty list is 18 wide, so its left edge lies at 150 - 9 = 141 in the 300 wide
            // window.
            EXPECT_EQ(list->pos(), QPoint(150 - control.width() / 2, 40)) << "centred, top kept";
        }
    }
}

TEST_F(TextStatusListTest, NamesEndOnOneEdgeStatusesFollowItAndOffLineRowsAreGrey) {
    list->showDate = true;
    fill({{"On a long holiday", "Al", "", "1", "5/1/24"},
          {"In", "Bartholomew", "", "2", "5/2/24"},
          {"In", "Cy", "", "", ""}});
    const auto lines = list->lines();
    ASSERT_EQ(lines.size(), 3u);
    // Names are set flush right against the end of the longest one, after the inset of 3.
    const int edge = 3 + width("Bartholomew");
    const QColor black(0, 0, 0), grey(0x88, 0x88, 0x88);
    const struct {
        QString status;
        QString name;
        QColor colour;
    } expected[] = {{": On a long holiday @ 5/1/24", "Al", black},
                    {": In @ 5/2/24", "Bartholomew", grey},
                    {": In @ ", "Cy", grey}};
    for (size_t i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(lines[i].name, expected[i].name);
        EXPECT_EQ(lines[i].nameX + width(expected[i].name), edge);
        EXPECT_EQ(lines[i].statusX, edge);
        EXPECT_EQ(lines[i].status, expected[i].status);
        EXPECT_EQ(lines[i].colour, expected[i].colour);
        EXPECT_EQ(lines[i].baseline,
                  3 + QFontMetrics(list->font()).ascent() + int(i) * lineHeight());
    }
    // The early wide status and the later wide name both fit.
    EXPECT_EQ(list->maxWidth(), width("Bartholomew") + width(": On a long holiday @ 5/1/24"));
}

TEST_F(TextStatusListTest, ThePointersLineShowsItsNotesAsTypedAndNoneBelowTheLast) {
    fill({{"In", "Al", "back at <b>3</b> & later"}, {"Out", "Bo", "lunch"}});
    pointAt(5);
    EXPECT_EQ(list->helpTag(), "") << "not measured yet: over no line";
    list->lines();
    // Lines are counted from the control's top, without the inset of 3: were it subtracted,
    // lineHeight() + 2 would still fall in the first line.
    pointAt(lineHeight() + 2);
    EXPECT_EQ(list->helpTag(), "lunch");
    pointAt(2);
    EXPECT_EQ(list->helpTag(), "back at <b>3</b> & later");
    QTextDocument shown;
    shown.setHtml(list->toolTip());
    EXPECT_EQ(shown.toPlainText().trimmed(), "back at <b>3</b> & later") << "never read as markup";
    pointAt(2 * lineHeight() + 1);
    EXPECT_EQ(list->helpTag(), "");
    EXPECT_EQ(list->toolTip(), "");
}

TEST_F(TextStatusListTest, OnlyTheEmbeddedControlDrawsAFrame) {
    fill({{"In", "Al", ""}});
    for (const bool dontResizeWin : {true, false}) {
        SCOPED_TRACE(dontResizeWin);
        list->dontResizeWin = dontResizeWin;
        list->initialized = false;
        list->lines();
        const QImage picture = list->grab().toImage();
        // The bottom right pixel lies where a frame would run, so black there means that one was
        // drawn.
        const QColor corner = picture.pixelColor(picture.width() - 1, picture.height() - 1);
        EXPECT_EQ(corner == QColor(0, 0, 0), dontResizeWin);
    }
}

} // namespace
} // namespace pax::testing
