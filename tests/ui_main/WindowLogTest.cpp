#include "ui/main/WindowLog.h"
#include "core/SerializableStuff.h"
#include "core/logger.h"
#include "settings/myFactory.h"
#include "storage/preferences.h"
#include "tests/support/FakeClock.h"
#include "tests/support/FakeScreens.h"
#include "tests/support/RecordingSystemLog.h"

#include <QPlainTextEdit>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace pax::testing {
namespace {

class WindowLogTest : public ::testing::Test {
protected:
    WindowLogTest() {
        log.logLevel = 6;
        attached = log.attachEditField(&window.logField());
    }
    ~WindowLogTest() override { SerializableStuff::resetSerializableFactories(); }

    QTemporaryDir folder;
    // The window-state type is registered before the store reads its file.
    std::shared_ptr<preferences> states = [this] {
        myFactory::registerFactory();
        return std::make_shared<preferences>(folder.path(), nullptr, QStringLiteral("states"),
                                             QStringLiteral("prefs"), QString());
    }();
    WindowLog window{states, std::make_shared<FakeScreens>(
                                 FakeScreens{{QRect(0, 0, 1024, 768), QRect(0, 22, 1024, 746)}})};
    FakeClock clock;
    RecordingSystemLog systemLog;
    logger log{&systemLog, &clock};
    Registration attached;
};

TEST_F(WindowLogTest, IsAHiddenReadOnlyLogOfTheDesignedSize) {
    EXPECT_EQ(window.windowTitle(), "Log");
    EXPECT_EQ(window.size(), QSize(468, 220));
    EXPECT_EQ(window.minimumSize(), QSize(400, 150));
    EXPECT_FALSE(window.isVisible());
    ASSERT_EQ(window.findChild<QPlainTextEdit*>("log_txt"), window.log_txt());
    EXPECT_TRUE(window.log_txt()->isReadOnly());
}

TEST_F(WindowLogTest, LoggedLinesFollowEachOtherAtTheEnd) {
    log.log(4, "start", "one");
    window.log_txt()->moveCursor(QTextCursor::Start); // the user clicked into the text
    log.log(4, "start", "two");
    const QStringList lines = window.log_txt()->toPlainText().split('\n');
    ASSERT_EQ(lines.size(), 3) << lines.join('|').toStdString();
    EXPECT_TRUE(lines[0].endsWith("\tstart\tone"));
    EXPECT_TRUE(lines[1].endsWith("\tstart\ttwo"));
    EXPECT_EQ(lines[2], "");
    EXPECT_TRUE(window.logField().text().endsWith("\tstart\ttwo\r"))
        << "the logger reads back the line ends it wrote";
}

// The logger shortens a long field from the front through the field's own text.
TEST_F(WindowLogTest, ALongLogIsShortenedFromItsFront) {
    window.logField().setText(QString(logger::fieldLimit, u'x') + "last\r");
    log.log(4, "start", "new");
    const QString text = window.logField().text();
    EXPECT_TRUE(text.startsWith("x"));
    EXPECT_TRUE(text.contains("xlast\r")) << "the old end stays";
    EXPECT_TRUE(text.endsWith("\tstart\tnew\r"));
    EXPECT_LT(text.size(), logger::fieldKeep + 100);
}

} // namespace
} // namespace pax::testing
