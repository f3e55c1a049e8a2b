/*
 * Checks where a log entry goes, how its line is built and how the log field and file are kept
 * from growing without limit. The fixture gives the logger a fake clock, a recording system log
 * and a recording field, so a test can rebuild the exact line it expects and compare it with what
 * arrived. An entry reaches the field and file if its level is within the log level and a field is
 * attached, while level 8 entries go to the system log in any case. The later tests make the file,
 * the disk or the field fail.
 */
#include "core/logger.h"
#include "core/dateUtilities.h"
#include "tests/support/FakeClock.h"
#include "tests/support/FaultInjectingFiles.h"
#include "tests/support/FileSizeCap.h"
#include "tests/support/RecordingLogField.h"
#include "tests/support/RecordingReportHost.h"
#include "tests/support/RecordingSystemLog.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace pax {
namespace {

// A file that cannot be opened gives a null string, which compares equal to an empty one. Tests
// use this to expect "nothing written" without asking first whether the file exists.
QString readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// ASSERT_TRUE leaves just this helper, not the calling test, and needs a function returning void.
// The file is closed on return, so the logger finds the whole text on disk.
void writeFile(const QString& path, const QString& text) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text.toUtf8());
}

// The members are destroyed in reverse order: the registration goes first, while the logger and
// the field it refers to still exist. Keep the logger after the clock, system log and field, since
// it is built with or attached to them.
class LoggerTest : public ::testing::Test {
protected:
    LoggerTest() : log(&systemLog, &clock) {
        showing = log.attachEditField(&field);
        log.file = dir.filePath("log");
    }

    // The line an entry logged now gets.
    QString line(const QString& source, const QString& text) const {
        return logger::formatLine(clock.utcSeconds(), source, text);
    }

    QTemporaryDir dir;
    FakeClock clock;
    RecordingSystemLog systemLog;
    RecordingLogField field;
    logger log;
    Registration showing;
};

TEST_F(LoggerTest, LineIsDateTabTimeTabOptionalSourceTabText) {
    const QDateTime moment = dateUtilities::localMoment(clock.utcSeconds());
    const QStringList plain = line("", "hello").split('\t');
    ASSERT_EQ(plain.size(), 3);
    EXPECT_EQ(plain[0], dateUtilities::shortDate(moment));
    EXPECT_TRUE(plain[1].contains(":20"))
        << "the time shows the clock's seconds: " << plain[1].toStdString();
    EXPECT_EQ(plain[2], "hello");

    const QStringList tagged = line("x", "a\nb").split('\t');
    ASSERT_EQ(tagged.size(), 4);
    EXPECT_EQ(tagged[2], "x");
    EXPECT_EQ(tagged[3], "a\nb") << "the text is written as given";
}

TEST_F(LoggerTest, LevelDecidesWhereAnEntryGoes) {
    struct Case {
        qint32 logLevel;
        qint32 entryLevel;
        bool toField;
        bool toSystem;
    };
    // With log level 3, entry 3 is shown and entry 4 is not, so the limit itself is included.
    // Entry 8 reaches the system log even at log level -1, but needs log level 8 to reach the
    // field.
    const Case cases[] = {
        {-1, 1, false, false}, {-1, 8, false, true}, {0, 1, false, false}, {3, 1, true, false},
        {3, 3, true, false},   {3, 4, false, false}, {6, 8, false, true},  {8, 8, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << "logLevel " << c.logLevel << " entry " << c.entryLevel);
        // The cases share one fixture, so the three destinations are emptied before each entry.
        field.setText("");
        systemLog.lines.clear();
        QFile::remove(log.file);
        log.logLevel = c.logLevel;
        log.log(c.entryLevel, "src", "entry");
        const QString written = line("src", "entry");
        // The same line ends in CR in the field and in LF in the file.
        EXPECT_EQ(field.text(), c.toField ? written + '\r' : QString());
        EXPECT_EQ(readFile(log.file), c.toField ? written + '\n' : QString());
        EXPECT_EQ(systemLog.lines, c.toSystem ? QStringList{written} : QStringList{});
    }
}

TEST_F(LoggerTest, DetachedFieldStopsTheFileButNotTheSystemLog) {
    // Level 8 lets both entries through, so the missing file can come only from the detached
    // field.
    log.logLevel = 8;
    showing.reset();
    log.log(3, "", "lost");
    log.log(8, "", "kept");
    EXPECT_FALSE(QFile::exists(log.file));
    EXPECT_EQ(systemLog.lines, QStringList{line("", "kept")});
}

TEST_F(LoggerTest, AFieldThatGoesWithItsRegistrationIsNeverWrittenAgain) {
    log.logLevel = 8;
    {
        // A log window that forgot to detach its field: the registration goes with it.
        RecordingLogField window;
        // Declared after the window's field, so it is destroyed before it and the logger lets go
        // of the field in time.
        const Registration windowShows = log.attachEditField(&window);
        log.log(3, "", "shown");
        EXPECT_EQ(window.text(), line("", "shown") + '\r');
    }
    EXPECT_EQ(log.myEditField, nullptr);
    log.log(3, "", "after");
    // Attaching the window's field replaced the fixture's own, and losing the window does not
    // bring that one back.
    EXPECT_TRUE(field.text().isEmpty());

    const Registration fieldShows = log.attachEditField(&field);
    Registration older = log.attachEditField(&field);
    // The right side attaches first, and only then does the assignment drop the old registration.
    // If dropping it cleared the field unconditionally, the new attachment would be lost.
    older = log.attachEditField(&field);
    EXPECT_EQ(log.myEditField, &field) << "a replaced registration leaves a later one alone";

    auto gone = std::make_unique<logger>(&systemLog, &clock);
    Registration outliving = gone->attachEditField(&field);
    gone.reset();
    outliving.reset(); // its logger is gone: nothing to do
    EXPECT_FALSE(outliving.isActive());
}

TEST_F(LoggerTest, EntriesFollowTheClockOldestFirst) {
    log.logLevel = 4;
    log.log(4, "", "first");
    clock.advanceSeconds(1);
    log.log(4, "", "second");
    const QString expected =
        logger::formatLine(clock.utcSeconds() - 1, "", "first") + '\n' + line("", "second") + '\n';
    EXPECT_EQ(readFile(log.file), expected);
    // Compares the time columns of the two lines, so the test cannot pass with a clock that stands
    // still.
    EXPECT_NE(expected.section('\n', 0, 0).section('\t', 1, 1),
              expected.section('\n', 1, 1).section('\t', 1, 1));
}

TEST_F(LoggerTest, FieldIsCutToItsLast31000CharactersOnlyPastTheLimit) {
    log.logLevel = 4;
    // Exactly at the limit nothing is cut; one character more triggers the cut.
    for (qsizetype size : {logger::fieldLimit, logger::fieldLimit + 1}) {
        SCOPED_TRACE(size);
        const QString old = QString(size - 1, 'a') + 'z';
        field.setText(old);
        log.log(4, "", "new");
        const QString kept = size > logger::fieldLimit ? old.right(logger::fieldKeep) : old;
        // The cut applies to the old text before the new line is added, so the field ends up
        // longer than fieldKeep by that line.
        EXPECT_EQ(field.text(), kept + line("", "new") + '\r');
    }
}

TEST_F(LoggerTest, FileIsCutToItsLast45000CharactersOnlyPastTheLimit) {
    log.logLevel = 4;
    for (qsizetype size : {logger::fileLimit, logger::fileLimit + 1}) {
        SCOPED_TRACE(size);
        // Multi-byte characters: the limits count characters, not bytes.
        const QString old = QString(size - 1, QChar(0xE9)) + 'z';
        // The accented letter takes two bytes in UTF-8, so a file exactly at the limit holds 2 *
        // fileLimit - 1 bytes and must still stay whole.
        writeFile(log.file, old);
        log.log(4, "", "new");
        const QString kept = size > logger::fileLimit ? old.right(logger::fileKeep) : old;
        EXPECT_EQ(readFile(log.file), kept + line("", "new") + '\n');
    }
}

TEST_F(LoggerTest, LinesAreAppendedAndTheFileIsCutAsARewriteForEachLineWould) {
    auto files = std::make_shared<FaultInjectingFiles>();
    logger appending(&systemLog, &clock, files);
    appending.logLevel = 4;
    appending.file = log.file;
    const Registration attached = appending.attachEditField(&field);
    QString expected; // the file as reading and rewriting it for each line leaves it
    for (int i = 0; i < 1500; ++i) {
        // The file is replaced from outside with a short text, so a length remembered from earlier
        // lines would no longer be right.
        if (i == 700) {
            expected = "what the log window wrote back\n";
            writeFile(log.file, expected);
        }
        // Lengths run from 0 to 96 and every third line uses a two-byte letter, so byte and
        // character counts drift apart.
        const QString text =
            QString(i % 97, i % 3 ? QChar(u'a') : QChar(0xE9)) + QString::number(i);
        appending.log(4, "src", text);
        // The model cuts before it appends, in the same order as the logger; the other way round
        // the new line would count towards the limit.
        if (expected.size() > logger::fileLimit) {
            expected = logger::lastCharacters(expected, logger::fileKeep);
        }
        expected += line("src", text) + '\n';
        // Comparing the whole file after each of the 1500 lines would be slow, so a sample and the
        // last 49 lines stand for the rest.
        if (i % 50 == 0 || i > 1450) {
            ASSERT_EQ(readFile(log.file), expected) << "after line " << i;
        }
    }
    // Writes that are not appends are full rewrites.
    EXPECT_LT(files->writes - files->appends, 50) << "rewritten only for a cut";
    EXPECT_EQ(files->syncs, 0) << "the log never waits for the disk";
}

TEST_F(LoggerTest, CutNeverSplitsACharacterOutsideTheBasicPlane) {
    log.logLevel = 4;
    // U+1F600 takes two UTF-16 units; with this layout the cut lands between the two.
    const QString smiley = QString::fromUtf8("\xF0\x9F\x98\x80");
    const QString old = 'a' + smiley.repeated(25000) + 'b';
    // Index 0 holds the 'a', so low halves sit at even indexes from 2 to 50000. The text has 50002
    // units, and taking off an even fileKeep lands on one of them.
    ASSERT_TRUE(old.at(old.size() - logger::fileKeep).isLowSurrogate());
    writeFile(log.file, old);
    log.log(4, "", "new");
    // The half character at the cut is dropped, which leaves one unit less than fileKeep.
    EXPECT_EQ(readFile(log.file), old.right(logger::fileKeep - 1) + line("", "new") + '\n');
}

TEST_F(LoggerTest, NewFileHoldsOneLineAndOnlyItsOwnerMayReadIt) {
    log.logLevel = 4;
    log.log(4, "betaException", "first");
    EXPECT_EQ(readFile(log.file), line("betaException", "first") + '\n');
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(log.file).constData(), &info), 0);
    // The mask removes the file type bits and leaves the permissions: read and write for the
    // owner, nothing for others.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(LoggerTest, FileThatCannotBeReadOrWrittenIsSkippedSilently) {
    RecordingReportHost host;
    log.logLevel = 4;
    const QString unreadable = dir.filePath("a folder");
    ASSERT_TRUE(QDir().mkpath(unreadable));
    // The first path exists but is a folder, the second lies in a folder that does not exist and
    // must not be created. The field gets its line in both cases.
    for (const QString& path : {unreadable, dir.filePath("missing/log")}) {
        SCOPED_TRACE(path.toStdString());
        field.setText("");
        log.file = path;
        log.log(4, "", "entry");
        EXPECT_EQ(field.text(), line("", "entry") + '\r');
    }
    EXPECT_TRUE(QFileInfo(unreadable).isDir());
    EXPECT_FALSE(QFile::exists(dir.filePath("missing")));
    EXPECT_TRUE(host.shownReports.isEmpty());
}

TEST_F(LoggerTest, AWriteCutShortLeavesTheOldFileWhole) {
    log.logLevel = 4;
    const QString old = QString(40000, u'x') + u'\n';
    writeFile(log.file, old);
    {
        // The cap is smaller than the 40001 bytes already in the file. It ends with this block,
        // before the results are read.
        testing::FileSizeCap cap(4096);
        log.log(4, "", "lost on a full disk");
    }
    EXPECT_EQ(readFile(log.file), old);
    // No half-written temporary file may stay behind next to the log.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"log"});
}

TEST_F(LoggerTest, UnexpectedFailureIsReportedAsLoggerLogWithoutLooping) {
    RecordingReportHost host;
    host.log = &log; // the report goes back into the failing logger
    log.logLevel = 4;
    field.failing = true;
    log.log(4, "", "entry");
    ASSERT_FALSE(host.shownReports.isEmpty());
    // Reporting the first failure logs again and may fail once more, which explains a second
    // report; a third would mean a loop.
    EXPECT_LE(host.shownReports.size(), 2) << "the failing logger was called again and again";
    for (const QString& report : host.shownReports) {
        EXPECT_TRUE(report.startsWith("unknownExceptionType in logger.log:  "));
    }
    EXPECT_FALSE(host.quitCodes.empty());
}

} // namespace
} // namespace pax
