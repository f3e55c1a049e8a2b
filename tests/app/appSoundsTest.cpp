/*
 * Starts the whole application on temporary folders and checks which sounds it plays after
 * settings are sent, and when it shows the notice about the movie component. Tests that need sound
 * files or a saved identity put them in place before startWith, which builds the program and opens
 * it. The send sound is played from the event loop, so a test clears player.played, sends, calls
 * runPosted and only then compares. The last test needs no program: it checks how a host name
 * becomes a download link.
 */
#include "tests/app/AppFixture.h"

#include "app/WindowQuickTimeFails.h"
#include "app/sounds.h"
#include "roster/PXTmessenger.h"
#include "settings/VKprefs.h"
#include "settings/userIdentity.h"
#include "tests/app/FakeMovieComponent.h"
#include "tests/app/SoundFiles.h"

#include <QApplication>
#include <QLabel>
#include <QTest>
#include <QTimer>

namespace pax::testing {
namespace {

class AppSounds : public AppFixture {
protected:
    // Puts the new program in the fixture's own pointer, so the returned reference is valid only
    // until the program is stopped or replaced. Without an argument, movies stays null and the
    // program starts without a movie component.
    app& startWith(const movieComponentInfo* movies = nullptr) {
        appEnvironment made = environment();
        made.systemSoundsFolder = systemSounds();
        made.movies = movies;
        // Records the page instead of opening a browser, and returns true as an opener that
        // succeeded would.
        made.openUrl = [this](const QUrl& page) {
            opened.append(page);
            return true;
        };
        program = std::make_unique<app>(made);
        program->Event_Open();
        return *program;
    }
    QString dataSounds() const { return QDir(dataFolder()).filePath(QStringLiteral("Sounds")); }
    QString systemSounds() const {
        return QDir(home.path()).filePath(QStringLiteral("theme/sounds/freedesktop/stereo"));
    }
    // Runs what was posted to the event loop before this call.
    static void runPosted() {
        // A zero timer fires only when the event loop turns, so waiting for it gives earlier
        // posted work its chance to run. The ASSERT leaves only this helper, not the test that
        // called it.
        bool reached = false;
        QTimer::singleShot(0, [&] { reached = true; });
        ASSERT_TRUE(QTest::qWaitFor([&] { return reached; }));
    }
    QList<QUrl> opened;
};

TEST_F(AppSounds, TheSendSoundPlaysLaterWithTheSettingsReadWhenItRuns) {
    // No test step sets sendSound before the first send, so this is the file the default setting
    // must lead to, double extension included.
    const QString zoom =
        writeSoundFile(dataSounds(), QStringLiteral("Vornik Zoom.aiff.wav"), wavBytes());
    writeSoundFile(systemSounds(), QStringLiteral("bell.oga"), oggBytes());
    app& program = startWith();
    ASSERT_FALSE(program.quitRequested());
    VKprefs& prefs = *program.prefs();
    // Drops whatever was played during start-up, so the later checks see only the send sound.
    player.played.clear();

    program.messenger()->sendSettings(QStringLiteral("Preferences"), false, false, {"Ben"});
    EXPECT_TRUE(player.played.empty()); // not while the mail is being sent
    // The volume changes after the send but before the event loop turns. The expected pair holds
    // 30, which proves that the settings are read when the sound is played and not when it is
    // asked for.
    prefs.set(QStringLiteral("sendSoundVolume"), Variant(qint32(30)));
    runPosted();
    EXPECT_EQ(player.played, (std::vector<std::pair<QString, qint32>>{{zoom, 30}}));

    // Each row changes one setting or the section, and each must give silence: sound switched off,
    // a full path where a sound's name is expected, volume 0, and a section with nothing to send.
    struct silentCase {
        const char* section;
        const char* key;
        Variant value;
    } silent[] = {
        {"Preferences", "sendSoundActive", Variant(false)},
        {"Preferences", "sendSound", Variant(QStringLiteral("/tmp/Vornik Zoom.aiff.wav"))},
        {"Preferences", "sendSoundVolume", Variant(qint32(0))},
        {"Settings Choices", "sendSoundActive", Variant(true)}, // nothing to send
    };
    for (const silentCase& c : silent) {
        SCOPED_TRACE(c.key);
        player.played.clear();
        // The old value is put back at the end of each turn. Without that, sendSoundActive = false
        // from the first row would silence the following rows too, and they would pass without
        // testing anything.
        const Variant before = prefs.get(QString::fromLatin1(c.key));
        prefs.set(QString::fromLatin1(c.key), c.value);
        program.messenger()->sendSettings(QString::fromLatin1(c.section), false, false, {"Ben"});
        runPosted();
        EXPECT_TRUE(player.played.empty());
        prefs.set(QString::fromLatin1(c.key), before);
    }

    player.played.clear();
    // The setting holds the bare name "bell", and the file bell.oga in the system sounds folder
    // must be found for it.
    prefs.set(QStringLiteral("sendSound"), Variant(QStringLiteral("bell")));
    program.messenger()->sendSettings(QStringLiteral("Preferences"), false, false, {"Ben"});
    runPosted();
    // This must be an ASSERT, since front() on an empty vector is undefined.
    ASSERT_EQ(player.played.size(), 1u);
    EXPECT_TRUE(player.played.front().first.endsWith(QStringLiteral("bell.oga")));
}

TEST_F(AppSounds, TheDefaultSendSoundWithoutItsFileIsSilent) {
    app& program = startWith();
    player.played.clear();
    program.messenger()->sendSettings(QStringLiteral("Preferences"), false, false, {"Ben"});
    runPosted();
    EXPECT_TRUE(player.played.empty());
}

TEST_F(AppSounds, AFailingVersionShowsTheNoticeOnTheFirstLaunchOnly) {
    writeSoundFile(dataSounds(), QStringLiteral("Ping.wav"), wavBytes());
    {
        // The host is saved before the program starts, and the inner scope ends this identity
        // store before the program opens its own on the same folder. The link clicked below is
        // built from this host.
        makePrivateFolder(dataFolder());
        userIdentity identity(dataFolder(), names);
        identity.setSave(app::quickTimeHostKey, Variant(QStringLiteral("www.example.com")));
    }
    const FakeMovieComponent failing(true, 0x07028000);
    app& program = startWith(&failing);
    ASSERT_FALSE(program.quitRequested());
    // Ping.wav is in the data folder, yet the count is 1. The test with the later version has the
    // same file and counts 2, so a failing version keeps the folder's sounds out of the list.
    EXPECT_EQ(program.soundList()->count(), 1);
    EXPECT_TRUE(program.theMainWin()->isVisible());
    WindowQuickTimeFails* notice = program.quickTimeNotice();
    ASSERT_TRUE(notice->isVisible());
    EXPECT_EQ(notice->explanation_lbl().text(),
              "In order to use Apple system sounds within Paxtell, please upgrade to QuickTime "
              "Player version 7.0.3 or better.");
    QTest::mouseClick(&notice->quickTime_lbl(), Qt::LeftButton);
    EXPECT_EQ(opened,
              QList<QUrl>({QUrl(QStringLiteral("https://www.example.com/quicktime/mac.html"))}));

    notice->close(); // closed for good: the accessor then makes a new, hidden one
    EXPECT_FALSE(program.quickTimeNotice()->isVisible());
    stop();

    // Starts again on the same folders with the same failing component, so only what the first run
    // saved can keep the notice hidden.
    app& again = startWith(&failing);
    ASSERT_FALSE(again.quitRequested());
    EXPECT_FALSE(again.quickTimeNotice()->isVisible());
}

TEST_F(AppSounds, NoNoticeForOtherVersionsAndTheFoldersAreRead) {
    writeSoundFile(dataSounds(), QStringLiteral("Ping.wav"), wavBytes());
    // Apart from the saved host, only this number differs from the failing case: 0x07038000 here,
    // 0x07028000 there.
    const FakeMovieComponent later(true, 0x07038000);
    app& program = startWith(&later);
    EXPECT_FALSE(program.soundList()->quickTimeFails());
    EXPECT_EQ(program.soundList()->count(), 2);
    EXPECT_FALSE(program.quickTimeNotice()->isVisible());
}

TEST(QuickTimeNoticeLink, OnlyAPlainHostGivesTheHttpsDownloadPage) {
    // A slash, a user part, a port or a space in the host gives an empty link rather than a
    // repaired one. For example, "example.com:80" gives "" and not a page on example.com.
    const std::pair<const char*, const char*> cases[] = {
        {"www.example.com", "https://www.example.com/quicktime/mac.html"},
        {"", ""},
        {"example.com/other", ""},
        {"user@example.com", ""},
        {"example.com:80", ""},
        {"exa mple.com", ""},
    };
    for (const auto& [host, page] : cases) {
        EXPECT_EQ(WindowQuickTimeFails::downloadPage(QString::fromLatin1(host)).toString(),
                  QString::fromLatin1(page))
            << host;
    }
    QList<QUrl> opened;
    WindowQuickTimeFails withoutHost(nullptr, QString(), [&](const QUrl& page) {
        opened.append(page);
        return true;
    });
    // With an empty host the click returns false and the opener is not called at all.
    EXPECT_FALSE(withoutHost.quickTime_lbl_MouseDown());
    EXPECT_TRUE(opened.isEmpty());
}

} // namespace
} // namespace pax::testing
