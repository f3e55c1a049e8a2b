/*
 * Checks what becomes of an exception handed to betaException with the name of the place that
 * caught it: it is rethrown, swallowed, or turned into a report. A report is logged, shown to the
 * user and followed by a quit, and the fixture's fakes record each of these, so a test reads
 * field, shownReports and quitCodes afterwards. The last test looks at exceptionKindName alone,
 * which gives the kind that opens the report text.
 */
#include "core/betaStuff.h"
#include "core/Exceptions.h"
#include "core/logger.h"
#include "tests/support/FakeClock.h"
#include "tests/support/RecordingLogField.h"
#include "tests/support/RecordingReportHost.h"
#include "tests/support/RecordingSystemLog.h"

#include <gtest/gtest.h>

#include <functional>
#include <regex>

namespace pax {
namespace {

// No test passes host to betaException; constructing it in the fixture is enough for reports to
// reach it. Members are built in declaration order, so clock and systemLog must stand before log,
// which takes their addresses, and showing comes after log and field so that it is destroyed
// before them.
class BetaExceptionTest : public ::testing::Test {
protected:
    BetaExceptionTest() : log(&systemLog, &clock) {
        log.logLevel = 1; // "Errors" and above let level-1 entries through
        showing = log.attachEditField(&field);
        host.log = &log;
    }

    // Stamps the line from the same fake clock as the log, so the whole entry can be compared. An
    // entry in the field ends in a carriage return.
    QString loggedLine(const QString& text) const {
        return logger::formatLine(clock.utcSeconds(), "betaException", text) + '\r';
    }

    FakeClock clock;
    RecordingSystemLog systemLog;
    RecordingLogField field;
    logger log;
    Registration showing;
    RecordingReportHost host;
};

TEST_F(BetaExceptionTest, UserCancelTravelsOnUnchangedAndNothingIsReported) {
    try {
        betaStuff::betaException(userCancelException("stop"), "attachments.bundle");
        FAIL() << "the cancel did not come out";
    } catch (const userCancelException& cancel) {
        EXPECT_STREQ(cancel.what(), "stop");
    }
    EXPECT_TRUE(field.text().isEmpty());
    EXPECT_TRUE(host.shownReports.isEmpty());
    EXPECT_TRUE(host.quitCodes.empty());
}

TEST_F(BetaExceptionTest, EndOfWorkExceptionsAreSwallowed) {
    EXPECT_NO_THROW(betaStuff::betaException(EndException(), "app.quit"));
    EXPECT_NO_THROW(betaStuff::betaException(ThreadEndException(), "sender.run"));
    EXPECT_TRUE(field.text().isEmpty());
    EXPECT_TRUE(host.shownReports.isEmpty());
    EXPECT_TRUE(host.quitCodes.empty());
}

TEST_F(BetaExceptionTest, ReportIsLoggedAtLevelOneShownAndEndsTheRun) {
    betaStuff::betaException(KeyNotFoundException(), "preferences.setSave");
    // Without a detail the colon and both spaces still end the report.
    const QString report = "KeyNotFoundException in preferences.setSave:  ";
    EXPECT_EQ(field.text(), loggedLine(report));
    EXPECT_EQ(host.shownReports, QStringList{report});
    EXPECT_EQ(host.quitCodes, std::vector<int>{0});
}

TEST_F(BetaExceptionTest, ReportIsNotLoggedBelowTheErrorsLevel) {
    // Level 0 holds back the level-1 entry, yet the report is still shown: the log level has no
    // say in the showing.
    log.logLevel = 0;
    betaStuff::betaException(NilObjectException(), "x");
    EXPECT_TRUE(field.text().isEmpty());
    EXPECT_EQ(host.shownReports.size(), 1);
}

TEST_F(BetaExceptionTest, WhileQuittingTheReportIsLoggedButNotShown) {
    host.isQuitting = true;
    betaStuff::betaException(NilObjectException(), "TQnode.close");
    EXPECT_EQ(field.text(), loggedLine("NilObjectException in TQnode.close:  "));
    EXPECT_TRUE(host.shownReports.isEmpty());
    EXPECT_EQ(host.quitCodes, std::vector<int>{0});
}

TEST_F(BetaExceptionTest, BeforeTheLoggerExistsTheReportIsOnlyShown) {
    host.log = nullptr;
    betaStuff::betaException(OutOfBoundsException(), "preferences.initialize");
    EXPECT_TRUE(field.text().isEmpty());
    EXPECT_EQ(host.shownReports, QStringList{"OutOfBoundsException in preferences.initialize:  "});
    EXPECT_EQ(host.quitCodes, std::vector<int>{0});
}

TEST_F(BetaExceptionTest, DetailFollowsTheTwoSpaces) {
    // IOException has no kind name of its own, so the report says unknownExceptionType but keeps
    // the text "disk full".
    betaStuff::betaException(IOException("disk full"), "fHash.save");
    EXPECT_EQ(host.shownReports, QStringList{"unknownExceptionType in fHash.save:  disk full"});
}

TEST(BetaExceptionKind, EachKindIsNamedAndEverythingElseIsUnknown) {
    struct Case {
        std::function<void()> raise;
        const char* name;
    };
    const Case cases[] = {
        {[] { throw TypeMismatchException(); }, "TypeMismatchException"},
        {[] { throw NilObjectException(); }, "NilObjectException"},
        {[] { throw IllegalCastException(); }, "IllegalCastException"},
        {[] { throw RegExException(); }, "RegExException"},
        {[] { throw OutOfBoundsException(); }, "OutOfBoundsException"},
        {[] { throw KeyNotFoundException(); }, "KeyNotFoundException"},
        {[] { throw StackOverflowException(); }, "StackOverflowException"},
        {[] { throw std::out_of_range("at"); }, "OutOfBoundsException"},
        {[] { throw std::regex_error(std::regex_constants::error_paren); }, "RegExException"},
        {[] { throw std::bad_cast(); }, "IllegalCastException"},
        {[] { throw IOException(); }, "unknownExceptionType"},
        {[] { throw std::runtime_error("other"); }, "unknownExceptionType"},
    };
    for (const Case& c : cases) {
        try {
            c.raise();
        } catch (const std::exception& e) {
            EXPECT_EQ(betaStuff::exceptionKindName(e), c.name);
        }
    }
}

} // namespace
} // namespace pax
