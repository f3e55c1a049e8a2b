/*
 * Checks how a window remembers its place, size and visibility through a preferences store. On
 * opening, a stored state that passes sanityCheck is applied to the window; if there is none, or
 * it is refused, a new one is made from the designed geometry and saved at once. Later moves and
 * resizes update that state and the file. The tests compare the file through a freshly opened
 * store, so they see what was saved and not what is merely in memory.
 */
#include "settings/widgets/winStateWindow.h"
#include "core/SerializableStuff.h"
#include "settings/myFactory.h"
#include "settings/widgets/qtScreenSet.h"
#include "storage/preferences.h"
#include "tests/support/FakeScreens.h"
#include "tests/support/fileBytes.h"

#include <QDir>
#include <QGuiApplication>
#include <QScreen>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace pax {
namespace {

// What the program's remembering windows change, one switch each.
struct Variation {
    bool ignoreSize = false;  // the networking window: place and visibility only
    bool prefsCheck = false;  // the Preferences window: a height under 428 is discarded
    bool hiddenFirst = false; // the log window: its first state is hidden
    bool vetoMoves = false;   // a Moved handler that keeps moves out of the store
};

class TestWindow : public winStateWindow {
public:
    TestWindow(std::shared_ptr<preferences> store, std::shared_ptr<const screenSet> screens,
               const QRect& designed, Variation variation)
        : winStateWindow(std::move(screens)), m_variation(variation) {
        setMinimumSize(100, 80);
        setGeometry(designed);
        ignoreSize = variation.ignoreSize;
        // Comes last because it uses what is set above: a first state takes the designed geometry,
        // a restored one is raised to the minimum size, and ignoreSize decides whether the size is
        // applied. It also calls the overrides below, which need m_variation.
        initializeWinState(std::move(store), QStringLiteral("prefs"));
    }

    QStringList events;

protected:
    bool Moved() override {
        events.append(QStringLiteral("Moved"));
        // Returning true keeps the base class from recording the move.
        return m_variation.vetoMoves;
    }
    void Resized() override { events.append(QStringLiteral("Resized")); }
    bool sanityCheck() override {
        // True means the state is discarded. The height rule replaces the base class's check
        // rather than adding to it.
        return m_variation.prefsCheck ? myState()->height < 428 : winStateWindow::sanityCheck();
    }
    void makeNewWindowState() override {
        // The base class goes first because it creates the state that myState() gives back below.
        winStateWindow::makeNewWindowState();
        if (m_variation.hiddenFirst) {
            myState()->visible = false;
            hide();
        }
    }

private:
    Variation m_variation;
};

const QRect kDesigned(120, 90, 460, 428); // left, top, width, height

class WinStateWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The factories must be registered before a stored window state can be read back as an
        // object.
        myFactory::registerFactory();
        store = openStore();
    }
    void TearDown() override { SerializableStuff::resetSerializableFactories(); }

    std::shared_ptr<preferences> openStore() const {
        // Each call makes a new object on the same folder, which reads the file anew and shares
        // nothing with store.
        return std::make_shared<preferences>(folder.path(), nullptr, "window states", "prefs",
                                             "Preferences");
    }
    QString file() const { return QDir(folder.path()).filePath("Preferences/window states"); }
    // The state as the file holds it now: top, left, height, width, visible.
    QString stored() const {
        const auto state = openStore()->get("prefs").objectAs<windowState>();
        // An entry that is missing or of another type gives an empty text.
        return state ? state->serialize().replace("\r\n", " ").trimmed() : QString();
    }
    void storeState(const QString& lines) {
        auto state = std::make_shared<windowState>();
        QString text = lines;
        // The reverse of stored(): spaces become line ends, and one more is added because a line
        // without its CR LF is not read. The replacement works in place, hence the copy of the
        // argument.
        state->unserialize(text.replace(' ', "\r\n") + "\r\n");
        store->set_("prefs", state);
        store->save();
    }
    std::unique_ptr<TestWindow> open(Variation variation = {}) {
        // All windows of a test share one store, so a second window starts from what the first one
        // left there.
        return std::make_unique<TestWindow>(store, screens, kDesigned, variation);
    }

    QTemporaryDir folder;
    std::shared_ptr<preferences> store;
    // A 1024 x 768 main screen with a 22-pixel bar at the top, a second one left of it.
    std::shared_ptr<FakeScreens> screens = std::make_shared<FakeScreens>(
        FakeScreens{{QRect(0, 0, 1024, 768), QRect(0, 22, 1024, 746)},
                    {QRect(-1280, -200, 1280, 1024), QRect(-1280, -200, 1280, 1024)}});
};

TEST_F(WinStateWindowTest, AFirstStartStoresTheDesignedGeometryAtOnce) {
    const auto window = open();
    EXPECT_EQ(window->geometry(), kDesigned);
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(stored(), "i90 i120 i428 i460 bf") << "written before any move";
    EXPECT_TRUE(window->events.isEmpty());
    EXPECT_EQ(window->myState(), store->get("prefs").objectAs<windowState>())
        << "the window changes the very object the store holds";
}

TEST_F(WinStateWindowTest, AStoredStateIsRestoredWithItsVisibility) {
    // The values are top, left, height and width, while the QRect below takes left, top, width and
    // height.
    storeState("i300 i-1000 i200 i300 bt");
    const auto window = open();
    EXPECT_EQ(window->geometry(), QRect(-1000, 300, 300, 200)) << "on the second screen";
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->events, QStringList({"Resized"})) << "no Moved while restoring";
    EXPECT_EQ(stored(), "i300 i-1000 i200 i300 bt") << "restoring records nothing";
}

TEST_F(WinStateWindowTest, AStateAboveTheMainScreensAvailableTopIsDiscarded) {
    // The limit is the 22 at which the main screen's available area starts, so 22 passes and 21 is
    // refused.
    storeState("i22 i50 i200 i300 bf");
    EXPECT_EQ(open()->geometry(), QRect(50, 22, 300, 200)) << "a top equal to it passes";

    storeState("i21 i50 i200 i300 bf");
    EXPECT_EQ(open()->geometry(), kDesigned);
    EXPECT_EQ(stored(), "i90 i120 i428 i460 bf") << "replaced by the designed geometry";
}

TEST_F(WinStateWindowTest, ASubclassChecksTheStateItsOwnWay) {
    storeState("i0 i50 i427 i300 bf");
    EXPECT_EQ(open({.prefsCheck = true})->geometry(), kDesigned);

    // Top 0 would fail the base class's rule, so this state can pass only because the subclass's
    // check stands alone.
    storeState("i0 i50 i428 i300 bf");
    EXPECT_EQ(open({.prefsCheck = true})->geometry(), QRect(50, 0, 300, 428))
        << "the top rule is not applied";
}

TEST_F(WinStateWindowTest, APlaceOnNoScreenGoesToTheMainScreen) {
    storeState("i5000 i5000 i200 i300 bf");
    const auto window = open();
    // The place becomes left 0 + 5 and top 22 + 27 = 49, while the stored size is kept.
    EXPECT_EQ(window->geometry(), QRect(5, 49, 300, 200));
    EXPECT_EQ(stored(), "i5000 i5000 i200 i300 bf") << "the file changes at the next save";
    window->show();
    // The corrected place was so far only in the state in memory; this resize writes it out
    // together with the new size.
    window->resize(310, 200);
    EXPECT_EQ(stored(), "i49 i5 i200 i310 bt");
}

TEST_F(WinStateWindowTest, IgnoringTheSizeRestoresOnlyPlaceAndVisibility) {
    storeState("i100 i200 i50 i300 bt");
    const auto window = open({.ignoreSize = true});
    EXPECT_EQ(window->geometry(), QRect(200, 100, 460, 428));
    EXPECT_TRUE(window->isVisible());
    // The state's height goes from 50 to the minimum of 80 although the window itself keeps its
    // 428.
    EXPECT_EQ(window->myState()->height, 80) << "raised to the least height all the same";
}

TEST_F(WinStateWindowTest, TheLogWindowsFirstStateIsHidden) {
    const auto window = open({.hiddenFirst = true});
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(stored(), "i90 i120 i428 i460 bf");
}

TEST_F(WinStateWindowTest, MovesAndResizesAreWrittenAtOnce) {
    const auto window = open();
    window->show();
    EXPECT_EQ(stored(), "i90 i120 i428 i460 bf");
    EXPECT_TRUE(window->events.isEmpty()) << "showing is no move or resize";

    // The size is unchanged, so this counts as a move alone. The file still says hidden although
    // the window is showing, because a move does not record the visibility.
    window->setGeometry(QRect(QPoint(40, 60), window->size()));
    EXPECT_EQ(stored(), "i60 i40 i428 i460 bf") << "a move takes the place only";
    window->resize(500, 300);
    EXPECT_EQ(stored(), "i60 i40 i300 i500 bt") << "a resize takes all five";
    EXPECT_EQ(window->events, QStringList({"Moved", "Resized"}));
}

TEST_F(WinStateWindowTest, AMovedHandlerCanKeepAMoveOutOfTheStore) {
    const auto window = open({.vetoMoves = true});
    window->show();
    // The handler still runs, but its veto leaves the designed place in the file.
    window->setGeometry(QRect(QPoint(40, 60), window->size()));
    EXPECT_EQ(window->events, QStringList({"Moved"}));
    EXPECT_EQ(stored(), "i90 i120 i428 i460 bf");
}

TEST_F(WinStateWindowTest, AValueThatIsNoWindowStateCountsAsNone) {
    // The entry exists but holds a plain text, so no window state comes out of it and the window
    // opens as on a first start.
    store->set_("prefs", QStringLiteral("hand-edited"));
    store->save();
    EXPECT_EQ(open()->geometry(), kDesigned);
    EXPECT_EQ(stored(), "i90 i120 i428 i460 bf");
}

TEST(QtScreenSet, GivesThePrimaryScreenFirst) {
    const qtScreenSet screens;
    // Stops the test before index 0 is used on an empty set.
    ASSERT_GE(screens.screenCount(), 1);
    EXPECT_EQ(screens.screenBounds(0), QGuiApplication::primaryScreen()->geometry());
    EXPECT_EQ(screens.availableBounds(0), QGuiApplication::primaryScreen()->availableGeometry());
}

} // namespace
} // namespace pax
