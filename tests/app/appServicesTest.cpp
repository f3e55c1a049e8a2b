/*
 * Checks services that the running program offers: encryption for peers, sounds, the question
 * which of its windows is in front, and the tagging of its files. Tests on the fixture start the
 * program and then ask it directly, while sounds and tags end up in recorders whose entries are
 * compared. The last test calls static functions and starts nothing.
 */
#include "app/appStuff.h"
#include "app/bundleResources.h"
#include "app/sounds.h"
#include "net/TQencryptionStandard.h"
#include "tests/app/AppFixture.h"
#include "tests/support/RecordingFileTagger.h"

#include <QApplication>
#include <QFileInfo>
#include <QTest>

namespace pax::testing {
namespace {

class AppServices : public AppFixture {
protected:
    app& startRecordingSounds() { return start(); }
};

TEST_F(AppServices, TheCrypterForPeersIsTheStandardOneKeyedByThePassPhraseOfTheMoment) {
    app& program = startRecordingSounds();
    // Changed after the start-up, so a pass phrase remembered from then would fail the decryption
    // below.
    program.networking()->setSave(QStringLiteral("netPass"), Variant("changed since the start"));
    for (const char* type : {"std", "STD", "sTd"}) {
        SCOPED_TRACE(type);
        // A success must leave the error text alone, which a preset value makes visible.
        QString error = QStringLiteral("untouched");
        const auto crypter = program.TQnodeClientMakeCrypter(QString::fromUtf8(type), error);
        ASSERT_TRUE(crypter);
        EXPECT_EQ(error, QStringLiteral("untouched"));
        const QByteArray sealed = crypter->encryptBlock("status");
        // Decrypting with a separately made standard crypter proves both the kind and the key.
        EXPECT_EQ(TQencryptionStandard("changed since the start").decryptBlock(sealed),
                  QByteArray("status"));
    }
    // Case is ignored but nothing else is: the trailing space in "std " is enough for a refusal.
    for (const char* type : {"", "aes", "std ", "none"}) {
        SCOPED_TRACE(type);
        QString error;
        EXPECT_FALSE(program.TQnodeClientMakeCrypter(QString::fromUtf8(type), error));
        EXPECT_EQ(error, QStringLiteral("unknown encryption type"));
    }
}

TEST_F(AppServices, TheBuiltInSoundIsOneEntryPlayedAtFullVolumeFromAPrivateCopy) {
    app& program = startRecordingSounds();
    ASSERT_TRUE(program.soundList());
    sounds& table = *program.soundList();
    const qsizetype entries = table.count();
    // The start-up has filled this list already, so a second filling must not add another entry.
    program.fillDefaultSoundList(table);
    EXPECT_EQ(table.count(), entries);

    program.playNamedSound(QStringLiteral("Paxtell Status Change"), 100);
    ASSERT_EQ(player.played.size(), 1u);
    const auto& [path, volume] = player.played.front();
    EXPECT_EQ(volume, 100);
    // The built-in sound is a Qt resource, and the player is handed a file in the data folder
    // instead.
    EXPECT_TRUE(path.startsWith(dataFolder() + QLatin1Char('/'))) << qPrintable(path);
    QFile copy(path);
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    QFile builtIn(QStringLiteral(":/resources/PaxtellStatusChange.wav"));
    ASSERT_TRUE(builtIn.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), builtIn.readAll());
}

TEST_F(AppServices, TheFrontWindowIsTheLogOrTheRosterOnlyWhileFrontAndVisible) {
    app& program = startRecordingSounds();
    QWidget* roster = program.theMainWin();
    QWidget* log = program.theLogWin();
    ASSERT_TRUE(roster && log);
    QWidget other;
    other.show();
    log->show();
    // Activation arrives through the event loop, so each switch is waited for before the question
    // is asked.
    const auto bringToFront = [](QWidget* window) {
        window->activateWindow();
        return QTest::qWaitFor([&] { return QApplication::activeWindow() == window; }, 10000);
    };

    ASSERT_TRUE(bringToFront(log));
    EXPECT_EQ(program.getFrontWindow(), log);
    ASSERT_TRUE(bringToFront(roster));
    EXPECT_EQ(program.getFrontWindow(), roster);
    ASSERT_TRUE(bringToFront(&other));
    // Both windows are still visible here, but neither is the active one.
    EXPECT_EQ(program.getFrontWindow(), nullptr);

    ASSERT_TRUE(bringToFront(log));
    log->hide(); // the roster behind it does not count
    // Asked without a wait, so the answer must be right as soon as the window is hidden.
    EXPECT_EQ(program.getFrontWindow(), nullptr);
}

TEST_F(AppServices, TheProgramsOwnFilesAreTaggedAsItsSettingsAndDirectory) {
    // Has to be in place before the program starts, to record the files written during the
    // start-up.
    RecordingFileTagger::Installed tagging;
    // The fixture wrote the network settings before the tagger was there: they are made anew.
    ASSERT_TRUE(QFile::remove(QDir(dataFolder()).filePath(QStringLiteral("networking"))));
    VKnetworking(dataFolder()).setSave(QStringLiteral("listenPort"), Variant(qint32(port)));
    startRecordingSounds();
    const FileType settings{QStringLiteral("TEXT"), QStringLiteral("R*ch")};
    for (const char* name : {"preferences", "identity", "networking", "status list",
                             "window states", "Paxtell 2 users"}) {
        SCOPED_TRACE(name);
        const auto& paths = tagging.tagger->paths;
        const auto found = std::find_if(paths.begin(), paths.end(), [&](const QString& path) {
            return QFileInfo(path).fileName() == QLatin1String(name);
        });
        ASSERT_NE(found, paths.end());
        // Paths and types are parallel lists: a path found at index 2 has its type at index 2.
        EXPECT_EQ(tagging.tagger->types.at(size_t(found - paths.begin())), settings);
    }
}

TEST(AppServicesStatic, UnitsAndTheBonjourType) {
    // Code 4 stands for 30.5 days of 86400 seconds, and codes outside the table, such as 5 and -1,
    // give 0.
    const std::pair<qint32, double> units[] = {{0, 60},      {1, 3600}, {2, 86400}, {3, 604800},
                                               {4, 2635200}, {5, 0},    {-1, 0}};
    for (const auto& [code, seconds] : units) {
        EXPECT_EQ(app::timeUnitsToSeconds(code), seconds) << code;
    }
    EXPECT_EQ(appStuff::kBonjourServiceType(), QStringLiteral("_brc-pxt2._tcp."));
}

} // namespace
} // namespace pax::testing
