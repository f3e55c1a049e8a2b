/*
 * Checks the table that turns sound files into named sounds and the way those sounds are started.
 * The fixture keeps a data and a system folder under a temporary root; a test writes files there,
 * builds the table, plays a name and compares the path and volume noted by a recording player.
 * Movie sounds go through one shared movie player on top of that same recorder, so their starts
 * and stops show there too. The last test fills a combo box from a table made without folders.
 */
#include "app/soundMoviePlayer.h"
#include "app/sounds.h"
#include "settings/VKprefs.h"
#include "tests/app/FakeMovieComponent.h"
#include "tests/app/RecordingSoundPlayer.h"
#include "tests/app/SoundFiles.h"

#include <QComboBox>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace pax::testing {
namespace {

using played = std::vector<std::pair<QString, qint32>>;
// One test also gives a file this name, to make the two compete for the key.
const QString kBuiltIn = QStringLiteral("Paxtell Status Change");

// A data and a system sound folder in a temporary folder, and the table over them.
class SoundTable : public ::testing::Test {
protected:
    QString data() const { return QDir(root.path()).filePath(QStringLiteral("Data/Sounds")); }
    QString system() const { return QDir(root.path()).filePath(QStringLiteral("theme/stereo")); }

    std::unique_ptr<sounds> makeTable(const movieComponentInfo* movies = nullptr) {
        // mkpath() succeeds on a folder that exists, so tests may write their files before they
        // build the table.
        QDir().mkpath(data());
        QDir().mkpath(system());
        soundTableSetup setup;
        // The setup points at fixture members, which outlive a table held by a test.
        setup.moviePlayer = &moviePlayer;
        setup.dataSoundsFolder = data();
        setup.systemSoundsFolder = system();
        setup.movies = movies;
        setup.prefs = &prefs;
        setup.fillDefaultSoundList = [this](sounds& table) { setBuiltIn(table); };
        auto table = std::make_unique<sounds>(player, setup);
        setBuiltIn(*table); // as the start-up does once more
        return table;
    }
    // Setting the same name again replaces the entry, so filling the table twice still leaves one
    // built-in sound.
    void setBuiltIn(sounds& table) {
        table.set(kBuiltIn,
                  std::make_shared<soundNX>(player, QStringLiteral("/built-in.wav"), 100));
    }
    // Clears the record of plays first, so the result covers this call alone and an empty one
    // means nothing started. The record of stops is kept, which lets a test check it over its
    // whole run.
    played playOf(sounds& table, const QString& name, qint32 volume = 50) {
        player.played.clear();
        table.playNamedSound(name, volume);
        return player.played;
    }

    // The order of these members matters: prefs takes its path from root, and moviePlayer is built
    // on player.
    QTemporaryDir root;
    VKprefs prefs{QDir(root.path()).filePath(QStringLiteral("Preferences"))};
    RecordingSoundPlayer player;
    soundMoviePlayer moviePlayer{player};
};

TEST_F(SoundTable, KeysComeFromNamesBeforeTheFirstDotAndLaterFilesWin) {
    // Ping.wav gives Ping and Big.Bell.wav gives Big, while .Hidden.wav gives no key. The content
    // decides what is a sound: Chime counts without an ending, Notes and Junk.wav are text and
    // drop out.
    writeSoundFile(data(), QStringLiteral("Ping.wav"), wavBytes());
    writeSoundFile(data(), QStringLiteral("Big.Bell.wav"), wavBytes());
    writeSoundFile(data(), QStringLiteral(".Hidden.wav"), wavBytes());
    writeSoundFile(data(), QStringLiteral("Chime"), wavBytes());
    writeSoundFile(data(), QStringLiteral("Notes"), plainText());
    writeSoundFile(data(), QStringLiteral("Junk.wav"), plainText());
    writeSoundFile(data(), QStringLiteral("Tune.ogg"), oggBytes());
    // Competes with the built-in sound, which must win: playing the name below gives
    // /built-in.wav.
    writeSoundFile(data(), kBuiltIn + QStringLiteral(".wav"), wavBytes());
    // Shares the key Ping with the file in the data folder; the system folder's file wins.
    const QString systemPing = writeSoundFile(system(), QStringLiteral("Ping.oga"), wavBytes());
    // Within one folder the later file of a key wins.
    writeSoundFile(system(), QStringLiteral("Zip.a.wav"), wavBytes());
    const QString laterZip = writeSoundFile(system(), QStringLiteral("Zip.b.wav"), wavBytes());

    auto table = makeTable();
    QStringList keys = table->keys();
    // Sorted here so that the test does not depend on the order keys() returns.
    keys.sort(Qt::CaseInsensitive);
    EXPECT_EQ(keys, QStringList({"Big", "Chime", "Paxtell Status Change", "Ping", "Tune", "Zip"}));
    // The lower-case name shows that lookup ignores case.
    EXPECT_EQ(playOf(*table, QStringLiteral("ping")), played({{systemPing, 50}}));
    EXPECT_EQ(playOf(*table, QStringLiteral("Zip")), played({{laterZip, 50}}));
    EXPECT_EQ(playOf(*table, kBuiltIn), played({{"/built-in.wav", 50}}));
    EXPECT_EQ(playOf(*table, QStringLiteral("Chime")),
              played({{QDir(data()).filePath(QStringLiteral("Chime")), 50}}));
    EXPECT_EQ(playOf(*table, QStringLiteral("Big")),
              played({{QDir(data()).filePath(QStringLiteral("Big.Bell.wav")), 50}}));
    EXPECT_FALSE(table->quickTimeFails());
}

TEST_F(SoundTable, OnlyTheThreeFailingVersionsLeaveTheBuiltInSoundAlone) {
    struct versionCase {
        bool installed;
        qint32 version;
        bool answers;
        bool fails;
    };
    // 0x06528000 is lower than the failing versions and still works, so an upper limit alone would
    // not do; 0x07038000 is the nearest working one above them.
    const versionCase cases[] = {
        {true, 0x07000000, true, true},   {true, 0x07018000, true, true},
        {true, 0x07028000, true, true},   {true, 0x07038000, true, false},
        {true, 0x06528000, true, false},  {true, 0x07500000, true, false},
        {false, 0x07018000, true, false}, // not installed: the version is never asked
        {true, 0x07018000, false, false}, // the system does not answer: 0
    };
    writeSoundFile(data(), QStringLiteral("Ping.wav"), wavBytes());
    writeSoundFile(system(), QStringLiteral("Pong.wav"), wavBytes());
    for (const versionCase& c : cases) {
        SCOPED_TRACE(QString::number(quint32(c.version), 16).toStdString());
        // Declared before the table that gets its address, so it is destroyed after it.
        const FakeMovieComponent movies(c.installed, c.version, c.answers);
        auto table = makeTable(&movies);
        EXPECT_EQ(table->quickTimeFails(), c.fails);
        // A failing version leaves the built-in sound only; otherwise Ping and Pong make it three.
        EXPECT_EQ(table->count(), c.fails ? 1 : 3);
    }
}

TEST_F(SoundTable, MovieSoundsShareOnePlayerWhoseNextStartCutsOffTheLast) {
    const QString first = writeSoundFile(data(), QStringLiteral("One.ogg"), oggBytes());
    const QString second = writeSoundFile(data(), QStringLiteral("Two.ogg"), oggBytes());
    writeSoundFile(data(), QStringLiteral("Plain.wav"), wavBytes());
    auto table = makeTable();

    table->playNamedSound(QStringLiteral("One"), 100);
    table->playNamedSound(QStringLiteral("Plain"), 100);
    table->playNamedSound(QStringLiteral("Plain"), 100);
    EXPECT_TRUE(player.stopped.empty()); // plain sounds each play on their own
    table->playNamedSound(QStringLiteral("Two"), 50);
    // The 1 is One, the first sound started; neither start of Plain is stopped.
    EXPECT_EQ(player.stopped, std::vector<quint32>({1}));
    // The recorder is given the volume asked for, 50, not the movie player's own scale.
    EXPECT_EQ(player.played.back(), std::make_pair(second, qint32(50)));
    EXPECT_EQ(player.played.front().first, first);

    // The volume is scaled by 256/100 and rounded: 1 gives 2.56 and so 3, where cutting off would
    // give 2; 75 gives 192.
    const std::pair<qint32, qint32> scale[] = {{1, 3}, {50, 128}, {75, 192}, {100, 256}};
    for (const auto& [volume, onPlayer] : scale) {
        table->playNamedSound(QStringLiteral("One"), volume);
        EXPECT_EQ(moviePlayer.volume(), onPlayer) << volume;
    }
}

TEST_F(SoundTable, AFileSoundOpensItsFileOnceUnlessReloadingIsOn) {
    const QString ping = writeSoundFile(data(), QStringLiteral("Ping.wav"), wavBytes());
    auto table = makeTable();
    // The table is already built, so silence here shows that the file is not opened until it is
    // played.
    QFile::remove(ping);
    EXPECT_TRUE(playOf(*table, QStringLiteral("Ping")).empty()); // the first play opens it

    // A failed opening is not remembered: once the file is back, the next play finds it.
    writeSoundFile(data(), QStringLiteral("Ping.wav"), wavBytes());
    EXPECT_EQ(playOf(*table, QStringLiteral("Ping")), played({{ping, 50}}));
    writeSoundFile(data(), QStringLiteral("Ping.wav"), plainText());
    EXPECT_EQ(playOf(*table, QStringLiteral("Ping")), played({{ping, 50}})); // held, not reread

    // Set after the table was built, so the table must look the preference up afresh.
    prefs.setSave(QStringLiteral("reloadSounds"), Variant(true));
    ASSERT_TRUE(table->mustReload());
    // The sound held plays once more and is then dropped; the next play rereads the file.
    EXPECT_EQ(playOf(*table, QStringLiteral("Ping")), played({{ping, 50}}));
    EXPECT_TRUE(playOf(*table, QStringLiteral("Ping")).empty()); // no longer a sound
    writeSoundFile(data(), QStringLiteral("Ping.wav"), wavBytes("changed"));
    EXPECT_EQ(playOf(*table, QStringLiteral("Ping")), played({{ping, 50}}));
    // Reloading does not affect the built-in sound, which still plays with no such file written.
    EXPECT_EQ(playOf(*table, kBuiltIn), played({{"/built-in.wav", 50}}));
    EXPECT_TRUE(player.stopped.empty()); // a sound dropped for rereading plays to its end
}

TEST_F(SoundTable, TheMenuListsSortedNamesAfterEarlierRowsAndSelectsOnlyAMatch) {
    sounds table(player);
    for (const char* name : {"gamma", "Alpha", "beta"}) {
        table.set(QString::fromLatin1(name), std::make_shared<soundNX>(player, QString(), 0));
    }
    QComboBox popup;
    popup.addItem(QStringLiteral("Earlier"));
    // BETA matches beta whatever the case. Row 0 is Earlier and row 1 Alpha, so index 2 is
    // selected.
    table.fillSoundMenu(popup, QStringLiteral("BETA"));
    QStringList rows;
    for (int i = 0; i < popup.count(); ++i) {
        rows.append(popup.itemText(i));
    }
    EXPECT_EQ(rows, QStringList({"Earlier", "Alpha", "beta", "gamma"}));
    EXPECT_EQ(popup.currentIndex(), 2);

    // A second filling appends instead of replacing: four rows and three more make seven.
    table.fillSoundMenu(popup, QStringLiteral("Delta"));
    EXPECT_EQ(popup.count(), 7);
    EXPECT_EQ(popup.currentIndex(), 2); // no match: the selection stays

    QComboBox empty;
    // An empty table adds no rows.
    sounds(player).fillSoundMenu(empty, QString());
    EXPECT_EQ(empty.count(), 0);
}

} // namespace
} // namespace pax::testing
