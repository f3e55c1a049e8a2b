/*
 * Checks the log window on real files in a temporary folder: what it shows, how it keeps its level
 * and visibility, and what it writes to the log file at quit. The fixture's makeWindow joins a
 * window to a logger, so text reaches it through log.log. Calling makeWindow again in a test plays
 * a later run, because the folder and its files stay. A second store opened on the same folder
 * shows what has already been saved.
 */
#include "ui/main/WindowLog.h"
#include "core/SerializableStuff.h"
#include "core/logger.h"
#include "settings/myFactory.h"
#include "storage/preferences.h"
#include "tests/support/FakeClock.h"
#include "tests/support/FakeScreens.h"
#include "tests/support/RecordingSystemLog.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace pax::testing {
namespace {

class WindowLogTest : public ::testing::Test {
protected:
    // The level of the pop-up's Debugging row, so the level 4 lines of these tests reach the
    // window.
    WindowLogTest() { log.logLevel = 6; }
    // The registered factories belong to the whole process and would otherwise stay for the next
    // test.
    ~WindowLogTest() override { SerializableStuff::resetSerializableFactories(); }

    // Each call makes a new store over the folder, so a test can read back from the files what
    // another store has saved.
    std::shared_ptr<preferences> openStore(const QString& name) {
        return std::make_shared<preferences>(folder.path(), nullptr, name, QStringLiteral("prefs"),
                                             QString());
    }
    // A window as the application makes it: attached to the logger, with its start-up line.
    std::unique_ptr<WindowLog> makeWindow() {
        WindowLog::services context;
        context.winStates = openStore(QStringLiteral("states"));
        context.prefs = prefs;
        context.log = &log;
        context.dataFolder = folder.path();
        context.hideApplication = [this] { ++hides; };
        context.screens = screens;
        auto window = std::make_unique<WindowLog>(std::move(context));
        attached = log.attachEditField(&window->logField());
        window->logField().appendText(QStringLiteral("starting up\r"));
        return window;
    }
    QString logPath() const { return QDir(folder.path()).filePath(QStringLiteral("log")); }
    // A failed ASSERT here leaves only this helper; the test that called it goes on.
    void writeLogFile(const QByteArray& bytes) {
        QFile file(logPath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    QByteArray logFile() const {
        QFile file(logPath());
        // The marker tells a file that is missing from one that is empty.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    // Members are built in this order and destroyed in reverse: the folder must exist before prefs
    // opens in it, and attached goes before the logger it came from.
    QTemporaryDir folder;
    // The window-state type is registered before the store reads its file.
    bool registered = [] {
        myFactory::registerFactory();
        return true;
    }();
    std::shared_ptr<preferences> prefs = openStore(QStringLiteral("prefs"));
    std::shared_ptr<const screenSet> screens = std::make_shared<FakeScreens>(
        FakeScreens{{QRect(0, 0, 1024, 768), QRect(0, 22, 1024, 746)}});
    FakeClock clock;
    RecordingSystemLog systemLog;
    logger log{&systemLog, &clock};
    Registration attached;
    int hides = 0;
};

TEST_F(WindowLogTest, FirstRunMakesAHiddenReadOnlyLogOfTheDesignedSize) {
    const auto window = makeWindow();
    EXPECT_EQ(window->windowTitle(), "Log");
    EXPECT_EQ(window->size(), QSize(468, 220));
    EXPECT_EQ(window->minimumSize(), QSize(400, 150));
    EXPECT_FALSE(window->isVisible());
    ASSERT_EQ(window->findChild<QPlainTextEdit*>("log_txt"), window->log_txt());
    EXPECT_TRUE(window->log_txt()->isReadOnly());
    // Read through a new store, so the state must already be saved once the window is made,
    // without a quit.
    const auto stored = openStore("states")->get(WindowLog::stateName).objectAs<windowState>();
    ASSERT_NE(stored, nullptr);
    EXPECT_FALSE(stored->visible);
}

TEST_F(WindowLogTest, LoggedLinesFollowEachOtherAtTheEnd) {
    const auto window = makeWindow();
    log.log(4, "start", "one");
    window->log_txt()->moveCursor(QTextCursor::Start); // the user clicked into the text
    log.log(4, "start", "two");
    const QStringList lines = window->log_txt()->toPlainText().split('\n');
    // Three lines make four parts, since the line end after the last one leaves an empty part.
    ASSERT_EQ(lines.size(), 4) << lines.join('|').toStdString();
    EXPECT_EQ(lines[0], "starting up");
    EXPECT_TRUE(lines[1].endsWith("\tstart\tone"));
    EXPECT_TRUE(lines[2].endsWith("\tstart\ttwo"));
    EXPECT_EQ(lines[3], "");
    EXPECT_TRUE(window->logField().text().endsWith("\tstart\ttwo\r"))
        << "the logger reads back the line ends it wrote";
}

// The logger shortens a long field from its front, in place.
TEST_F(WindowLogTest, ALongLogIsShortenedFromItsFront) {
    const auto window = makeWindow();
    LogField& field = window->logField();
    // Five characters over the limit, so the next logged line makes the logger shorten the field.
    field.setText(QString(logger::fieldLimit, u'x') + "last\r");
    log.log(4, "start", "new");
    const QString text = field.text();
    EXPECT_TRUE(text.startsWith("x"));
    EXPECT_TRUE(text.contains("xlast\r")) << "the old end stays";
    EXPECT_TRUE(text.endsWith("\tstart\tnew\r"));
    EXPECT_EQ(field.textLength(), text.size());
    EXPECT_LT(text.size(), logger::fieldKeep + 100);

    // A cut inside a surrogate pair drops its lone low half too.
    field.setText(QStringLiteral("ab\U0001F600cd"));
    // The text is six UTF-16 units: a, b, the two halves of the pair, c, d. Cutting three would
    // leave the low half in front of "cd", so that goes as well.
    field.trimFront(3);
    EXPECT_EQ(field.text(), "cd");
}

TEST_F(WindowLogTest, TheOldFileAndThisRunGoBackToTheFileAtQuit) {
    writeLogFile("old one\nold \xc3\xa9 two\n");
    const auto window = makeWindow();
    EXPECT_EQ(window->log_txt()->toPlainText(), "old one\nold \u00e9 two\nstarting up\n");
    log.log(4, "", "running");
    // The file is written here, so the line logged next must not appear in it.
    window->closeAtQuit();
    log.log(4, "", "after the window closed");
    const QString written = QString::fromUtf8(logFile());
    EXPECT_TRUE(written.startsWith("old one\nold \u00e9 two\nstarting up\n"));
    EXPECT_TRUE(written.endsWith("\trunning\n")) << "nothing added, nothing later";
    // The mask covers the group's and others' bits: only the owner may use the file.
    EXPECT_EQ(QFile::permissions(logPath()) & 0x0077, QFileDevice::Permissions());
}

TEST_F(WindowLogTest, AtQuitOnlyTheTailAndAfterAClearOnlyLaterLinesAreKept) {
    // 599,991 letters and the nine bytes of the last line make 600,000; the start-up line adds 12
    // more.
    writeLogFile(QByteArray(600000 - 9, 'a') + "+1234567\n");
    {
        const auto window = makeWindow();
        EXPECT_EQ(window->log_txt()->toPlainText().size(), 600000 + 12) << "all of it is shown";
        window->closeAtQuit();
    }
    QByteArray written = logFile();
    // The file is cut to exactly the tail, and the cut comes off the front: the newest lines are
    // still at its end.
    EXPECT_EQ(written.size(), WindowLog::fileTail);
    EXPECT_TRUE(written.endsWith("a+1234567\nstarting up\n"));
    EXPECT_TRUE(written.startsWith("aaa"));

    const auto window = makeWindow();
    // This window has read the tail back in. Clearing drops that and the start-up line, and the
    // short file at the end shows that quitting replaces the old contents instead of adding to
    // them.
    window->findChild<QPushButton*>("clear_but")->click();
    log.log(4, "", "later");
    window->closeAtQuit();
    written = logFile();
    EXPECT_FALSE(written.contains("starting up"));
    EXPECT_TRUE(written.endsWith("\tlater\n")) << written.right(40).toStdString();
    EXPECT_LT(written.size(), 60);
}

TEST_F(WindowLogTest, AFileThatCannotBeWrittenIsSkippedSilently) {
    const auto window = makeWindow();
    // Made after the window, which therefore started with no log file; only the write at quit
    // meets the folder.
    ASSERT_TRUE(QDir(folder.path()).mkdir("log")); // a folder where the file would go
    window->closeAtQuit();
    EXPECT_TRUE(QFileInfo(logPath()).isDir());
}

TEST_F(WindowLogTest, ThePopUpShowsTheStoredLevelAndStoresTheChosenOneAtOnce) {
    // The levels 8 and -1 have no row of their own and show as Off, yet the logger must keep them
    // until the user chooses a row.
    const struct {
        int stored;
        QString row;
    } shown[] = {{0, "Off"},       {3, "Errors"}, {4, "Standard"}, {5, "Detailed"},
                 {6, "Debugging"}, {8, "Off"},    {-1, "Off"}};
    for (const auto& [stored, row] : shown) {
        SCOPED_TRACE(stored);
        prefs->set_("logLevel", Variant(qint32(stored)));
        log.logLevel = stored;
        const auto window = makeWindow();
        EXPECT_EQ(window->level_pop()->currentText(), row);
        EXPECT_EQ(log.logLevel, stored) << "showing a row changes nothing";
    }

    prefs->set_("logLevel", Variant(qint32(8)));
    log.logLevel = 8;
    const auto window = makeWindow();
    const struct {
        int row;
        int level;
    } chosen[] = {{4, 6}, {1, 3}, {0, 0}, {3, 5}, {2, 4}};
    // The pop-up reports only a change of row. It starts on Off because of level 8, so row 0
    // cannot come first, and each row here differs from the one before it.
    for (const auto& [row, level] : chosen) {
        SCOPED_TRACE(row);
        window->level_pop()->setCurrentIndex(row);
        EXPECT_EQ(log.logLevel, level);
        EXPECT_EQ(openStore("prefs")->get("logLevel").toInteger(), level) << "saved at once";
    }
    // A row past the last one counts as Off.
    EXPECT_EQ(WindowLog::levelOfRow(7), 0);
}

TEST_F(WindowLogTest, TheCloseBoxHidesAndTheWindowComesBackAsItWasAtQuit) {
    {
        const auto window = makeWindow();
        window->showLog();
        log.log(4, "", "kept");
        EXPECT_FALSE(window->close()) << "the close box only hides";
        EXPECT_FALSE(window->isVisible());
        window->showLog();
        EXPECT_TRUE(window->isVisible());
        EXPECT_TRUE(window->log_txt()->toPlainText().contains("\tkept\n"));
        window->move(200, 150);
        window->closeAtQuit();
        EXPECT_TRUE(window->close()) << "at quit it closes";
    }
    {
        const auto window = makeWindow();
        // Nothing has called showLog on this window, so its visibility comes from the stored
        // state.
        EXPECT_TRUE(window->isVisible()) << "visible at the last quit";
        window->hide();
        window->closeAtQuit();
    }
    const auto window = makeWindow();
    EXPECT_FALSE(window->isVisible()) << "hidden at the last quit";
}

TEST_F(WindowLogTest, ControlHHidesTheApplicationAndNoKeyIsTakenAway) {
    const auto window = makeWindow();
    const struct {
        int key;
        Qt::KeyboardModifiers modifiers;
        // A running total over the rows: the plain H and Control-G leave it at 1, and the second
        // Control-H makes it 2.
        int hidesAfter;
    } keys[] = {{Qt::Key_H, Qt::ControlModifier, 1},
                {Qt::Key_H, Qt::NoModifier, 1},
                {Qt::Key_G, Qt::ControlModifier, 1},
                {Qt::Key_H, Qt::ControlModifier, 2}};
    for (const auto& [key, modifiers, hidesAfter] : keys) {
        QKeyEvent press(QEvent::KeyPress, key, modifiers);
        QCoreApplication::sendEvent(window.get(), &press);
        EXPECT_EQ(hides, hidesAfter);
        // A key event starts out accepted, so this shows that the window passed it on, even when
        // it acted on it.
        EXPECT_FALSE(press.isAccepted());
    }
}

} // namespace
} // namespace pax::testing
