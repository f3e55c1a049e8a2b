/*
 * Starts the whole program inside the test and drives its Preferences command by clicking the
 * window's own widgets. Each test issues the command through choosePreferences, edits, and closes
 * through closeAndForget, which returns once the window is destroyed. What is then checked lives
 * outside the window: the stored settings, the autostart entry and the tab the program remembers
 * for the next opening.
 */
#include "platform/xdgAutostartItems.h"
#include "settings/VKprefs.h"
#include "settings/startupItemsState.h"
#include "tests/app/AppFixture.h"
#include "ui/prefs/WindowPrefs.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

namespace pax::testing {
namespace {

// The Preferences command of the running program, the user's autostart folder a temporary one.
class PreferencesCommandTest : public AppFixture {
protected:
    void SetUp() override {
        appEnvironment made = environment();
        made.login = nullptr; // the freedesktop autostart entry under XDG_CONFIG_HOME
        program = std::make_unique<app>(made);
        program->Event_Open();
        ASSERT_FALSE(program->quitRequested());
    }
    // The command, and the window it shows.
    WindowPrefs* choosePreferences() {
        program->_EditPrefs_Action();
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            // Hidden windows are skipped, so one that is closed but not yet deleted does not count
            // as shown.
            if (auto* window = dynamic_cast<WindowPrefs*>(widget); window && window->isVisible()) {
                return window;
            }
        }
        return nullptr;
    }
    void closeAndForget(WindowPrefs* window, QPushButton* button) {
        // The QPointer turns null when the window is destroyed, and qWaitFor keeps events running
        // meanwhile. The caller's raw pointer dangles afterwards and must be assigned again before
        // use.
        QPointer<WindowPrefs> closing(window);
        button->click();
        ASSERT_TRUE(QTest::qWaitFor([&] { return closing.isNull(); }));
    }
    bool autostartEntry() const {
        return QFile::exists(xdgAutostartItems::forCurrentUser()->entryPath());
    }
};

TEST_F(PreferencesCommandTest, OkReachesTheSettingsAndTheAutostartEntryFollowsLaunching) {
    ASSERT_TRUE(autostartEntry()) << "the first run launches at login";
    WindowPrefs* window = choosePreferences();
    ASSERT_TRUE(window);
    // Launching is on after the first run, so this one click turns it off.
    window->launchCheck()->click();
    closeAndForget(window, window->okButton());
    EXPECT_FALSE(autostartEntry());
    EXPECT_FALSE(program->prefs()->get("startupState").objectAs<startupItemsState>()->launch);

    window = choosePreferences();
    ASSERT_TRUE(window);
    EXPECT_FALSE(window->launchCheck()->isChecked());
    window->factoryButton()->click();
    closeAndForget(window, window->okButton());
    EXPECT_TRUE(autostartEntry()) << "the factory setting launches at login";
}

TEST_F(PreferencesCommandTest, TheCommandWhileOpenShowsTheSameWindowOnTheTabOfTheLastClose) {
    WindowPrefs* window = choosePreferences();
    ASSERT_TRUE(window);
    window->tabs()->setCurrentIndex(WindowPrefs::kAppearance);
    closeAndForget(window, window->cancelButton());
    EXPECT_EQ(program->currentPrefGroup, WindowPrefs::kAppearance);

    window = choosePreferences();
    ASSERT_TRUE(window);
    EXPECT_EQ(window->tabs()->currentIndex(), WindowPrefs::kAppearance);
    window->sortCheck()->click();
    window->tabs()->setCurrentIndex(WindowPrefs::kBehaviors);
    // The tab moved to kBehaviors without a close, so the remembered group is still kAppearance.
    // Repeating the command goes back to that tab and keeps the click on sortCheck pending.
    EXPECT_EQ(choosePreferences(), window);
    EXPECT_EQ(window->tabs()->currentIndex(), WindowPrefs::kAppearance);
    EXPECT_TRUE(window->changes().defined("sortlast")) << "still pending";
}

} // namespace
} // namespace pax::testing
