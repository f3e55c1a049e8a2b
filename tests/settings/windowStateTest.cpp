/*
 * Checks how a window's place, size and visibility are written as text, kept in a preferences file
 * and put back on a window. FakeWindow keeps its geometry in a field and logs each call, and
 * FakeScreens describes the desktop, so the results do not depend on the machine's displays. When
 * a state is applied, it is first corrected itself, for a size below the minimum or a place on no
 * screen, and the window then follows it.
 */
#include "settings/windowState.h"
#include "core/SerializableStuff.h"
#include "settings/myFactory.h"
#include "settings/screenUtilities.h"
#include "settings/stateWindow.h"
#include "storage/preferences.h"
#include "tests/support/FakeScreens.h"
#include "tests/support/fileBytes.h"

#include <QDir>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace pax {
namespace {

// A window that records what is done to it.
class FakeWindow : public stateWindow {
public:
    QRect windowGeometry() const override { return geometry; }
    QSize windowMinimumSize() const override { return minimum; }
    bool windowVisible() const override { return visible; }
    void moveWindow(qint32 top, qint32 left) override {
        calls.append(QStringLiteral("move"));
        // The window interface names top before left, while QRect::moveTo takes x first, so the
        // two are swapped here.
        geometry.moveTo(left, top);
    }
    void resizeWindow(qint32 height, qint32 width) override {
        calls.append(QStringLiteral("resize"));
        // Height comes first in the interface, but QSize takes the width first.
        geometry.setSize(QSize(width, height));
    }
    void showWindow(bool show) override {
        calls.append(show ? QStringLiteral("show") : QStringLiteral("hide"));
        visible = show;
    }

    QRect geometry{120, 90, 460, 428}; // left, top, width, height
    QSize minimum{0, 0};
    bool visible = false;
    QStringList calls;
};

// A 1024 x 768 main screen with a 22-pixel menu bar, a second one left of it.
const FakeScreens kTwoScreens{{QRect(0, 0, 1024, 768), QRect(0, 22, 1024, 746)},
                              {QRect(-1280, -200, 1280, 1024), QRect(-1280, -200, 1280, 1024)}};

// The parameters follow the order of the serialized lines, not that of QRect.
windowState stateAt(qint32 top, qint32 left, qint32 height = 300, qint32 width = 400,
                    bool visible = true) {
    windowState state;
    state.top = top;
    state.left = left;
    state.height = height;
    state.width = width;
    state.visible = visible;
    return state;
}

TEST(WindowState, WritesTopBeforeLeftAndReadsItsLinesBack) {
    FakeWindow prefsWindow;
    prefsWindow.visible = true;
    const windowState state(prefsWindow);
    // The fake's rectangle is left 120, top 90, width 460, height 428, so in both pairs the
    // vertical value is written first.
    EXPECT_EQ(state.serialize(), "i90\r\ni120\r\ni428\r\ni460\r\nbt\r\n");
    EXPECT_EQ(windowState().serialize(), "i0\r\ni0\r\ni0\r\ni0\r\nbf\r\n");

    windowState back;
    EXPECT_TRUE(back.unserialize(state.serialize()));
    EXPECT_EQ(back.serialize(), state.serialize());

    windowState shortText = stateAt(1, 2, 3, 4, true);
    EXPECT_TRUE(shortText.unserialize("i7\r\ni8\r\n"));
    EXPECT_EQ(shortText.serialize(), "i7\r\ni8\r\ni3\r\ni4\r\nbt\r\n")
        << "a missing line keeps its field";
}

TEST(WindowState, IsStoredUnderItsNameAsOneObjectLine) {
    SerializableStuff::resetSerializableFactories();
    myFactory::registerFactory();
    QTemporaryDir folder;
    {
        // The inner block ends this object before the file is read, so what follows can only come
        // from disk.
        preferences states(folder.path(), nullptr, "window states", "prefs", "Preferences");
        states.set_("prefs", std::make_shared<windowState>(stateAt(90, 120, 428, 460, true)));
        states.save();
    }
    const QString file = QDir(folder.path()).filePath("Preferences/window states");
    EXPECT_EQ(testing::fileBytes(file),
              QByteArray("prefs\r\nowindowState.i90\\ni120\\ni428\\ni460\\nbt\\n\r\n"));

    const preferences again(folder.path(), nullptr, "window states", "prefs", "Preferences");
    // The entry was stored as "prefs"; keys are found whatever their letter case.
    const auto read = again.get("PREFS").objectAs<windowState>();
    ASSERT_TRUE(read);
    EXPECT_EQ(read->serialize(), "i90\r\ni120\r\ni428\r\ni460\r\nbt\r\n");
    SerializableStuff::resetSerializableFactories();
}

TEST(WindowState, APlaceIsOnAScreenUpToItsFarEdges) {
    // Far edges count as inside: the main screen accepts a top up to 768 and a left up to 1024.
    // The second screen spans tops -200 to 824 and lefts -1280 to 0, which is why top -1 with left
    // 0 passes.
    const struct {
        qint32 top;
        qint32 left;
        bool onScreen;
    } cases[] = {
        {0, 0, true},        {768, 1024, true},   {769, 10, false},   {0, 1025, false},
        {-1, 0, true},       {-200, -1280, true}, {-201, -10, false}, {824, -1280, true},
        {825, -1280, false}, {500, -1281, false},
    };
    for (const auto& c : cases) {
        // Only the top left corner decides. At -201, -10 a 10 by 10 rectangle still overlaps the
        // second screen, yet it is refused.
        EXPECT_EQ(screenUtilities::RectInSomeScreen(c.top, c.left, 10, 10, kTwoScreens), c.onScreen)
            << c.top << ", " << c.left;
    }
    EXPECT_FALSE(screenUtilities::RectInSomeScreen(0, 0, 10, 10, FakeScreens()));
}

TEST(WindowState, PutsTheWindowWhereItSaysInOrder) {
    FakeWindow window;
    // Negative coordinates are valid here, since this place lies on the second screen and needs no
    // correction.
    windowState state = stateAt(-150, -1000, 300, 400, true);
    state.setWindowState(window, kTwoScreens, false, false);
    EXPECT_EQ(window.calls, QStringList({"move", "resize", "show"}));
    EXPECT_EQ(window.geometry, QRect(-1000, -150, 400, 300));

    window.calls.clear();
    state.setWindowState(window, kTwoScreens, false, false);
    EXPECT_EQ(window.calls, QStringList({"move", "resize"})) << "visibility already agrees";
    state.visible = false;
    // The last two arguments leave out the size and the visibility, so only a move is added and
    // the window stays visible although the state says hidden.
    state.setWindowState(window, kTwoScreens, true, true);
    EXPECT_EQ(window.calls, QStringList({"move", "resize", "move"}));
    EXPECT_TRUE(window.visible);
}

TEST(WindowState, ASizeBelowTheLeastIsRaisedInTheStateEvenWhenTheSizeIsKept) {
    FakeWindow window;
    window.minimum = QSize(300, 200);
    // The minimum is 300 wide and 200 high, so the height 150 is raised to 200 and the width 500
    // stays.
    windowState state = stateAt(100, 100, 150, 500, false);
    state.setWindowState(window, kTwoScreens, true, false);
    EXPECT_EQ(state.height, 200);
    EXPECT_EQ(state.width, 500);
    EXPECT_EQ(window.geometry, QRect(100, 100, 460, 428)) << "ignoreSize keeps the window's";
}

TEST(WindowState, APlaceOnNoScreenMovesOntoTheMainScreen) {
    FakeWindow window;
    windowState state = stateAt(5000, 5000);
    state.setWindowState(window, kTwoScreens, false, true);
    // The offset counts from the available area, below the 22-pixel menu bar: 22 + 27 = 49, with
    // left 0 + 5 = 5.
    EXPECT_EQ(state.top, 22 + windowState::kFallbackTopOffset);
    EXPECT_EQ(state.left, 0 + windowState::kFallbackLeftOffset);
    EXPECT_EQ(window.geometry.topLeft(), QPoint(5, 49));

    // Without screens no place is valid, not even 10, 10, and the offsets count from 0, which
    // gives left 5 and top 27.
    windowState nowhere = stateAt(10, 10);
    nowhere.setWindowState(window, FakeScreens(), false, true);
    EXPECT_EQ(window.geometry.topLeft(), QPoint(5, 27)) << "no screen at all";
}

} // namespace
} // namespace pax
