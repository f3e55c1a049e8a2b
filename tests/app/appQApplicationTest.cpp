/*
 * Throws exceptions out of an event handler and checks what the application object does with them.
 * A test sends a user event to a throwing object, and the two hooks that the fixture replaces
 * write down the failure's text and the exit code, so the test run goes on. The application object
 * is shared by the whole process.
 */
#include "app/appQApplication.h"
#include "core/Exceptions.h"

#include <QEvent>

#include <gtest/gtest.h>

#include <functional>

namespace pax::testing {
namespace {

// Throws what it is given from its event handler.
class Thrower : public QObject {
public:
    explicit Thrower(std::function<void()> raise) : m_raise(std::move(raise)) {}
    bool event(QEvent* event) override {
        if (event->type() == QEvent::User) {
            m_raise();
            return true;
        }
        return QObject::event(event);
    }

private:
    std::function<void()> m_raise;
};

// The program's application around one test: what it decides is written down, nothing ends.
class UnhandledFailures : public ::testing::Test {
protected:
    UnhandledFailures()
        : application(*static_cast<appQApplication*>(QCoreApplication::instance())) {
        // Returning true lets the program go on, which here only a KeyNotFoundException earns.
        application.unhandledException = [this](const std::exception& failure) {
            seen.append(QString::fromUtf8(failure.what()));
            return dynamic_cast<const KeyNotFoundException*>(&failure) != nullptr;
        };
        application.endProgram = [this](int code) { endedWith = code; };
    }
    ~UnhandledFailures() override {
        // Both hooks captured this fixture, so they must be replaced before it is gone.
        application.unhandledException = nullptr;
        application.endProgram = [](int code) { QCoreApplication::exit(code); };
    }
    void deliver(std::function<void()> raise) {
        Thrower receiver(std::move(raise));
        QEvent event(QEvent::User);
        QCoreApplication::sendEvent(&receiver, &event);
    }

    appQApplication& application;
    QStringList seen;
    int endedWith = -1;
};

TEST_F(UnhandledFailures, ASurvivableKindLeavesTheProgramRunning) {
    deliver([] { throw KeyNotFoundException("no such key"); });
    EXPECT_EQ(seen, QStringList({"no such key"}));
    EXPECT_EQ(endedWith, -1);
}

TEST_F(UnhandledFailures, AnyOtherFailureEndsTheProgramWithAFailureCode) {
    deliver([] { throw StackOverflowException("too deep"); });
    EXPECT_EQ(endedWith, 1);
    // Back to -1, so that the next 1 can only come from the thrown int.
    endedWith = -1;
    deliver([] { throw 42; });
    EXPECT_EQ(endedWith, 1);
    // An int is no std::exception: the hook never sees it, and the list keeps one entry.
    EXPECT_EQ(seen, QStringList({"too deep"}));
}

} // namespace
} // namespace pax::testing
