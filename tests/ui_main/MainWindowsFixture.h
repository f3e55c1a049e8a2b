#pragma once

#include "settings/myFactory.h"
#include "storage/preferences.h"
#include "tests/node/DirectoryFixture.h"
#include "tests/support/FakeScreens.h"
#include "ui/main/HVdestsListBoxHandler.h"
#include "ui/main/windowMainState.h"

#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace pax::testing {

// A directory of the local user Oli in a temporary folder, and the store of window states the
// windows keep their places in, on a 1024 x 768 main screen with a 22-pixel bar at the top.
class MainWindowsFixture : public DirectoryFixture {
protected:
    MainWindowsFixture() {
        windowMainState::registerCreator(*myFactory::registerFactory());
        open();
        states = openStates();
    }

    std::shared_ptr<preferences> openStates() const {
        return std::make_shared<preferences>(folder.path(), nullptr, QStringLiteral("states"),
                                             QStringLiteral("prefs"), QString());
    }
    void seeUnavailable(const QString& name, const QString& address) {
        directory->addTCPIP(name, address, false, QString(), QStringLiteral("2.0.1"), QString(),
                            true);
    }

    // Turns the event loop until the list controller (null: none) has made the refill that the
    // directory's refreshes of this turn asked for.
    static void refilled(const TQdestsListBoxHandler* handler) {
        EXPECT_TRUE(QTest::qWaitFor([&] { return !handler || !handler->refillPending(); }, 5000));
    }

    std::shared_ptr<preferences> states;
    std::shared_ptr<FakeScreens> screens = std::make_shared<FakeScreens>(
        FakeScreens{{QRect(0, 0, 1024, 768), QRect(0, 22, 1024, 746)}});
};

} // namespace pax::testing
