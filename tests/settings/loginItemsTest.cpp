/*
 * Checks how the program is entered to start at login. Adding writes one desktop entry whose Exec
 * line quotes the program's path and appends a marker argument, and removing deletes that entry
 * only when it names the same program. A layer above turns the stored startup state into an add or
 * remove call and reports an exception instead of passing it on. The tests work in temporary
 * folders, the last one by pointing XDG_CONFIG_HOME there.
 */
#include "platform/desktopEntry.h"
#include "platform/xdgAutostartItems.h"
#include "settings/startupItemsUtils.h"

#include "tests/support/FaultInjectingFiles.h"
#include "tests/support/RecordingReportHost.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <stdexcept>

namespace pax {
namespace {

QByteArray contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class AutostartEntry : public ::testing::Test {
protected:
    QTemporaryDir m_dir;
    // Neither config nor autostart exists at first, so addFile has to create both levels.
    QString folder() const { return m_dir.path() + QStringLiteral("/config/autostart"); }
};

TEST_F(AutostartEntry, AddWritesAnEntryThatStartsOnlyTheProgramMarkedAsAtLogin) {
    auto files = std::make_shared<FaultInjectingFiles>();
    xdgAutostartItems items(folder(), files);
    ASSERT_TRUE(items.addFile(QStringLiteral("/opt/paxtell/bin/paxtell")));
    EXPECT_EQ(contents(items.entryPath()),
              "[Desktop Entry]\nType=Application\nName=Paxtell\n"
              "Exec=\"/opt/paxtell/bin/paxtell\" --at-login\nTerminal=false\n");
    // Qt's permission flags use one hex digit per class, and the mask drops the separate owner
    // digit. 0x0600 is therefore read and write for the user, nothing for group and others.
    EXPECT_EQ(QFileInfo(items.entryPath()).permissions() & 0x0777, 0x0600);
    EXPECT_EQ(QFileInfo(folder()).permissions() & 0x0777, 0x0700);

    EXPECT_TRUE(items.addFile(QStringLiteral("/opt/paxtell/bin/paxtell")));
    EXPECT_EQ(files->writes, 1) << "an entry that is current is not written again";
    ASSERT_TRUE(items.addFile(QStringLiteral("/opt/moved/paxtell")));
    EXPECT_TRUE(contents(items.entryPath()).contains("Exec=\"/opt/moved/paxtell\" --at-login\n"));
}

TEST_F(AutostartEntry, PathsAreQuotedAsTheEntryFormatRequires) {
    // A path is escaped twice: the quoting of Exec puts a backslash before a quote, $, backtick or
    // backslash, then the string rule of the file doubles each backslash. So one quote gets two
    // backslashes before it, and one backslash becomes four. A percent sign is doubled because %
    // starts a field code; blanks, ; and & need only the surrounding quotes.
    const struct {
        const char* path;
        const char* exec;
    } cases[] = {
        {"/home/ann/My Apps/paxtell", R"("/home/ann/My Apps/paxtell")"},
        {"/tmp/a\"b", R"("/tmp/a\\"b")"},
        {"/tmp/$HOME`id`", R"("/tmp/\\$HOME\\`id\\`")"},
        {"/tmp/back\\slash", R"("/tmp/back\\\\slash")"},
        {"/tmp/100%u", R"("/tmp/100%%u")"},
        {"/tmp/x;rm -rf ~ &", R"("/tmp/x;rm -rf ~ &")"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(desktopEntry::execValue(QString::fromUtf8(c.path)), c.exec) << c.path;
    }
    EXPECT_EQ(desktopEntry::execValue("/p/paxtell", {"--at-login"}), R"("/p/paxtell" --at-login)");
    // Arguments are written without quotes, so one that would need quoting or escaping is refused,
    // and the whole value comes back empty instead of half built.
    for (const char* argument : {"", "a b", "--x=$y", "%u", "\"q\""}) {
        EXPECT_EQ(desktopEntry::execValue("/p/paxtell", {argument}), "") << argument;
    }
}

TEST_F(AutostartEntry, PathsThatCannotBeAnEntryAreRefused) {
    xdgAutostartItems items(folder());
    // A relative path has no fixed target, and a line break would start a second Exec line in the
    // entry.
    for (const char* path : {"paxtell", "/tmp/a\nExec=/bin/evil", "/tmp/tab\there", ""}) {
        EXPECT_FALSE(items.addFile(QString::fromUtf8(path))) << path;
    }
    EXPECT_FALSE(QFile::exists(items.entryPath()));
}

TEST_F(AutostartEntry, RemoveTakesOutOnlyTheEntryOfThatProgram) {
    xdgAutostartItems items(folder());
    EXPECT_FALSE(items.removeFile(QStringLiteral("/opt/paxtell/bin/paxtell")));

    ASSERT_TRUE(items.addFile(QStringLiteral("/opt/paxtell/bin/paxtell")));
    // The whole path has to agree: neither a shared beginning such as /opt/paxtell/bin/pax nor a
    // parent folder counts as the program.
    for (const char* other : {"/opt/old/Paxtell.app", "/opt/paxtell/bin/pax", "/opt/paxtell"}) {
        EXPECT_FALSE(items.removeFile(QString::fromUtf8(other))) << other;
    }
    EXPECT_TRUE(QFile::exists(items.entryPath()));
    EXPECT_TRUE(items.removeFile(QStringLiteral("/opt/paxtell/bin/paxtell")));
    EXPECT_FALSE(QFile::exists(items.entryPath()));

    // As earlier versions wrote it: the program alone.
    QFile old(items.entryPath());
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("[Desktop Entry]\nType=Application\nExec=\"/opt/paxtell/bin/paxtell\"\n");
    // Closing flushes the text to disk; without it removeFile could find an empty entry that names
    // no program.
    old.close();
    EXPECT_TRUE(items.removeFile(QStringLiteral("/opt/paxtell/bin/paxtell")));
    EXPECT_FALSE(QFile::exists(items.entryPath()));
}

// Login items that remember what they were asked and answer as told.
class FakeLoginItems : public loginItems {
public:
    bool addFile(const QString& file) override { return record("add " + file); }
    bool removeFile(const QString& file) override { return record("remove " + file); }

    QStringList calls;
    bool answer = false;
    bool fail = false;

private:
    bool record(const QString& call) {
        if (fail) {
            throw std::runtime_error("login items unavailable");
        }
        calls.append(call);
        return answer;
    }
};

TEST(StartupState, LaunchAddsAndOtherwiseRemovesWithoutLookingAtTheAnswer) {
    RecordingReportHost host;
    FakeLoginItems items;
    using startupItemsUtils::startupItemsUtilsSetStartupState;
    // The fake answers false throughout, yet no report appears, so a false answer does not count
    // as a failure. The call with nullptr adds nothing to the recorded list.
    startupItemsUtilsSetStartupState("/p/paxtell", startupItemsState(true, true), &items);
    startupItemsUtilsSetStartupState("/p/paxtell", startupItemsState(false, true), &items);
    startupItemsUtilsSetStartupState("/p/paxtell", startupItemsState(true, false), nullptr);
    EXPECT_EQ(items.calls, (QStringList{"add /p/paxtell", "remove /p/paxtell"}));
    EXPECT_TRUE(host.shownReports.isEmpty());

    items.fail = true;
    startupItemsUtilsSetStartupState("/p/paxtell", startupItemsState(true, true), &items);
    ASSERT_EQ(host.shownReports.size(), 1);
    EXPECT_TRUE(host.shownReports[0].contains("startupItemsUtilsSetStartupState"));
}

TEST(StartupState, TheUsersAutostartFolderFollowsXdgConfigHome) {
    QTemporaryDir dir;
    // qgetenv gives an empty array both for an unset variable and for an empty one, so the flag is
    // needed to restore the right state.
    const bool wasSet = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
    const QByteArray saved = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", dir.path().toUtf8());
    startupItemsUtils::startupItemsUtilsSetStartupState("/p/paxtell",
                                                        startupItemsState(true, true));
    const bool written = QFile::exists(dir.path() + "/autostart/paxtell.desktop");
    startupItemsUtils::startupItemsUtilsSetStartupState("/p/paxtell",
                                                        startupItemsState(false, false));
    const bool removed = !QFile::exists(dir.path() + "/autostart/paxtell.desktop");
    if (wasSet) {
        qputenv("XDG_CONFIG_HOME", saved);
    } else {
        qunsetenv("XDG_CONFIG_HOME");
    }
    EXPECT_TRUE(written);
    EXPECT_TRUE(removed);
}

} // namespace
} // namespace pax
