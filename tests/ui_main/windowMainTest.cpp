#include "ui/main/windowMain.h"
#include "settings/windowState.h"
#include "tests/ui_main/MainWindowsFixture.h"
#include "ui/main/WindowLog.h"

#include <QLabel>
#include <QMenuBar>
#include <QTreeWidget>

#include <functional>

namespace pax::testing {
namespace {

class WindowMainTest : public MainWindowsFixture {
protected:
    std::unique_ptr<windowMain> make() {
        return std::make_unique<windowMain>(states, directory.get(), screens);
    }
    // Each row as "name availability".
    static QStringList rows(const windowMain& window) {
        QStringList result;
        for (int i = 0; i < window.users()->topLevelItemCount(); ++i) {
            const QTreeWidgetItem* row = window.users()->topLevelItem(i);
            result.append(row->text(0) + u' ' + row->text(1));
        }
        return result;
    }
};

TEST_F(WindowMainTest, ListsEveryUserByNameWithHisAvailability) {
    see("ben", "127.0.0.2");
    seeUnavailable("Cal", "127.0.0.4");
    see("Ann", "127.0.0.3");
    const auto window = make();
    EXPECT_EQ(rows(*window), QStringList({"Ann available", "ben available", "Cal unavailable"}))
        << "sorted without letter case";
    EXPECT_EQ(window->users()->objectName(), "users");
    EXPECT_EQ(window->windowTitle(), "Paxtell");
    EXPECT_EQ(window->size(), QSize(450, 200));
    EXPECT_EQ(window->minimumSize(), QSize(400, 80));
    EXPECT_FALSE(window->isVisible()) << "the owner shows it";
}

TEST_F(WindowMainTest, FollowsAddsAvailabilityChangesAndRefreshes) {
    see("Ann", "127.0.0.3");
    const auto window = make();

    see("Dan", "127.0.0.5");
    EXPECT_EQ(rows(*window), QStringList({"Ann available", "Dan available"}));
    directory->setUnavailable("Ann");
    EXPECT_EQ(rows(*window), QStringList({"Ann unavailable", "Dan available"}));
    see("ann", "127.0.0.3");
    EXPECT_EQ(rows(*window), QStringList({"Ann available", "Dan available"}))
        << "found without letter case";
    directory->reset();
    EXPECT_EQ(rows(*window), QStringList({"Ann unavailable", "Dan unavailable"}));

    window->destinationStatusChanged("Nobody", "1");
    EXPECT_EQ(rows(*window), QStringList({"Ann unavailable", "Dan unavailable"}));
}

TEST_F(WindowMainTest, ARefillKeepsTheSelectedUser) {
    see("Ann", "127.0.0.3");
    see("Cal", "127.0.0.4");
    const auto window = make();
    window->users()->setCurrentItem(window->users()->topLevelItem(1));
    see("Bea", "127.0.0.5");
    ASSERT_EQ(rows(*window).size(), 3);
    ASSERT_NE(window->users()->currentItem(), nullptr);
    EXPECT_EQ(window->users()->currentItem()->text(0), "Cal");
}

TEST_F(WindowMainTest, StopsFollowingADetachedDirectoryAndWhenItGoes) {
    see("Ann", "127.0.0.3");
    auto window = make();
    window->setDirectory(nullptr);
    EXPECT_TRUE(rows(*window).isEmpty());
    see("Bea", "127.0.0.4");
    EXPECT_TRUE(rows(*window).isEmpty());

    window->setDirectory(directory.get());
    EXPECT_EQ(rows(*window), QStringList({"Ann available", "Bea available"}));
    window.reset();
    see("Cal", "127.0.0.5"); // would reach the destroyed window if it were still registered
    directory->setUnavailable("Ann");
    EXPECT_EQ(events.last(), "changed Ann 2") << "the directory's other observers still hear";
}

TEST_F(WindowMainTest, TheScanningLabelShowsOnlyWhileScanning) {
    const auto window = make();
    window->show();
    const auto* label = window->findChild<QLabel*>("scanning");
    ASSERT_NE(label, nullptr);
    EXPECT_FALSE(label->isVisible());
    EXPECT_FALSE(window->scanning());
    window->setScanning(true);
    EXPECT_TRUE(label->isVisible());
    EXPECT_TRUE(window->scanning());
    window->setScanning(false);
    EXPECT_FALSE(label->isVisible());
}

TEST_F(WindowMainTest, TheMenuBarSitsAboveTheList) {
    const auto window = make();
    auto* bar = new QMenuBar;
    bar->addMenu("Status");
    window->setMenuBar(bar);
    window->show();
    EXPECT_EQ(bar->parentWidget(), window.get());
    EXPECT_TRUE(bar->isVisible());
    EXPECT_LE(bar->geometry().bottom(), window->users()->geometry().top());
}

// Both windows keep their places under their own names in the store of window states.
TEST_F(WindowMainTest, TheWindowsRememberTheirPlacesUnderTheirStateNames) {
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
