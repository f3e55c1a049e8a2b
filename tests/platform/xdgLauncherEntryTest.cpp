/*
 * Checks that a desktop launcher entry and its icons are stored in the user's data folder, follow
 * the program when its path changes, and are left alone when already current. The first test finds
 * the folder through the environment; the second passes a folder and a file layer that counts
 * writes and can fail one.
 */
#include "platform/xdgLauncherEntry.h"

#include "tests/support/FaultInjectingFiles.h"
#include "tests/support/ScopedEnvironment.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace pax {
namespace {

QByteArray contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(LauncherEntry, TheEntryAndItsIconsGoToTheUsersDataFolderAndFollowTheProgram) {
    QTemporaryDir home;
    ScopedEnvironment environment;
    // Set before the launcher is made, so that its paths lie in the temporary folder and not in
    // the real user's.
    environment.set("XDG_DATA_HOME", (home.path() + "/data").toLocal8Bit());
    auto launcher = xdgLauncherEntry::forCurrentUser();
    ASSERT_TRUE(launcher);
    EXPECT_EQ(launcher->entryPath(), home.path() + "/data/applications/paxtell.desktop");
    EXPECT_EQ(launcher->iconPath(48), home.path() + "/data/icons/hicolor/48x48/apps/paxtell.png");

    const QMap<int, QByteArray> icons{{16, "small"}, {256, "big"}};
    // The space in the path is deliberate: without the quotes checked below, the Exec line would
    // be split into a program and an argument.
    ASSERT_TRUE(launcher->keep("/opt/Pax Tell/paxtell", icons));
    const QByteArray entry = contents(launcher->entryPath());
    EXPECT_TRUE(entry.startsWith("[Desktop Entry]\nType=Application\nName=Paxtell\n"));
    for (const char* line : {"\nExec=\"/opt/Pax Tell/paxtell\"\n", "\nIcon=paxtell\n",
                             "\nTerminal=false\n", "\nStartupWMClass=Paxtell\n"}) {
        EXPECT_TRUE(entry.contains(line)) << line;
    }
    EXPECT_FALSE(entry.contains("--at-login")) << "a start from the launcher is a start by hand";
    EXPECT_EQ(contents(launcher->iconPath(16)), "small");
    EXPECT_EQ(contents(launcher->iconPath(256)), "big");

    ASSERT_TRUE(launcher->keep("/usr/local/bin/paxtell", icons));
    EXPECT_TRUE(contents(launcher->entryPath()).contains("\nExec=\"/usr/local/bin/paxtell\"\n"));
}

TEST(LauncherEntry, FilesThatAreCurrentAreNotWrittenAgainAndBadPathsWriteNothing) {
    QTemporaryDir home;
    auto files = std::make_shared<FaultInjectingFiles>();
    xdgLauncherEntry launcher(home.path(), files);
    const QMap<int, QByteArray> icons{{32, "one"}, {64, "two"}};
    ASSERT_TRUE(launcher.keep("/opt/paxtell", icons));
    // One entry and two icons make three writes. The same call again adds none, and one changed
    // icon adds one, giving four.
    EXPECT_EQ(files->writes, 3);
    EXPECT_TRUE(launcher.keep("/opt/paxtell", icons));
    EXPECT_EQ(files->writes, 3);
    EXPECT_TRUE(launcher.keep("/opt/paxtell", {{32, "one"}, {64, "new"}}));
    EXPECT_EQ(files->writes, 4);

    files->failingWrite = 5;
    // The new path changes the entry, and the 64 icon goes back from "new" to "two", so this call
    // has to write and meets the failure.
    EXPECT_FALSE(launcher.keep("/opt/other", icons)) << "a failed write is told";

    QTemporaryDir empty;
    xdgLauncherEntry refused(empty.path());
    // The first path is relative. The second holds a line break, which would add an Exec line of
    // its own to the entry.
    for (const char* path : {"paxtell", "/tmp/a\nExec=/bin/evil"}) {
        EXPECT_FALSE(refused.keep(QString::fromUtf8(path), icons)) << path;
    }
    // With neither entry nor icon on disk, the path must have been refused before the first write.
    EXPECT_FALSE(QFileInfo::exists(refused.entryPath()));
    EXPECT_FALSE(QFileInfo::exists(refused.iconPath(32)));
}

} // namespace
} // namespace pax
