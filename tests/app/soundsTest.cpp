/*
 * Checks that a sound reaches its player with the right file and volume. A recording player stands
 * in for the audio in the first three tests, so what would be heard is compared as a list of file
 * and volume pairs. The last test goes through libcanberra itself, after a trial play has shown
 * that this machine can sound at all.
 */
#include "app/sounds.h"
#include "app/bundleResources.h"
#include "tests/app/RecordingSoundPlayer.h"

#include <QDir>
#include <QTemporaryDir>

#include <canberra.h>
#include <gtest/gtest.h>

namespace pax {
namespace {

using testing::RecordingSoundPlayer;
using played = std::vector<std::pair<QString, qint32>>;

TEST(Sounds, ASoundPlaysItsFileAtItsVolumeAndOneWithoutAFileIsSilent) {
    RecordingSoundPlayer player;
    soundNX chime(player, QStringLiteral("/sounds/chime.wav"), 40);
    chime.play();
    chime.setVolume(75);
    chime.play();
    // A sound with an empty file name adds no entry: the expected list holds just the two plays of
    // the chime, at 40 and then, after setVolume, at 75.
    soundNX(player, QString(), 100).play();
    EXPECT_EQ(player.played, played({{"/sounds/chime.wav", 40}, {"/sounds/chime.wav", 75}}));
}

TEST(Sounds, ANamedSoundPlaysOnlyWhenKnownByNameAndAudible) {
    struct playCase {
        const char* name;
        qint32 volume;
        bool plays;
    };
    const playCase cases[] = {
        {"Chime", 60, true},
        {"CHIME", 100, true}, // names ignore letter case
        {"Chime", 0, false},  // silent
        {"Chime", -5, false},
        {"Bell", 60, false},              // not in the table
        {"/sounds/chime.wav", 60, false}, // a name never becomes a path
        {"../sounds/chime.wav", 60, false},
    };
    for (const playCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh player and table for each case, so an entry recorded by one case cannot satisfy
        // the next.
        RecordingSoundPlayer player;
        sounds table(player);
        // The sound's own volume is 10, which no case asks for. A recorded 60 or 100 therefore
        // proves that the volume of the call was used and not the stored one.
        table.set(QStringLiteral("chime"),
                  std::make_shared<soundNX>(player, QStringLiteral("/sounds/chime.wav"), 10));
        table.playNamedSound(QString::fromUtf8(c.name), c.volume);
        EXPECT_EQ(player.played, c.plays ? played({{"/sounds/chime.wav", c.volume}}) : played());
    }
}

TEST(Sounds, ANameSetTwiceInAnyCaseIsOneEntryHoldingTheLaterSound) {
    RecordingSoundPlayer player;
    sounds table(player);
    auto first = std::make_shared<soundNX>(player, QStringLiteral("/a.wav"), 10);
    auto second = std::make_shared<soundNX>(player, QStringLiteral("/b.wav"), 10);
    table.set(QStringLiteral("Chime"), first);
    table.set(QStringLiteral("cHIME"), second);
    EXPECT_EQ(table.count(), 1);
    // Compares shared pointers, so the table must hand back the very object set last, not one that
    // merely looks like it.
    EXPECT_EQ(table.get(QStringLiteral("chime")), second);
}

// The one test with the real library: the test machines have no sound server, so it usually
// ends at the probe.
TEST(CanberraSounds, TheBuiltInSoundPlaysThroughARealContext) {
    QTemporaryDir home;
    bundleResources resources(QStringLiteral(":/resources"),
                              QDir(home.path()).filePath(QStringLiteral("sounds")));
    const QString sound = resources.PaxtellStatusChange();
    ASSERT_FALSE(sound.isEmpty());

    ca_context* probe = nullptr;
    ASSERT_EQ(ca_context_create(&probe), CA_SUCCESS);
    const int opened = ca_context_open(probe);
    // A failed open skips the play and hands on its own error code, so the skip below reports the
    // first thing that went wrong. The property list of ca_context_play must end with a null
    // pointer.
    const int result = opened == CA_SUCCESS
                           ? ca_context_play(probe, 0, CA_PROP_MEDIA_FILENAME,
                                             sound.toLocal8Bit().constData(), nullptr)
                           : opened;
    ca_context_destroy(probe);
    if (result != CA_SUCCESS) {
        GTEST_SKIP() << "no sound server or sound card answers here (" << ca_strerror(result)
                     << "); the built-in sound cannot be heard on this machine";
    }
    const auto player = makeCanberraPlayer();
    // Nothing can be compared here; the test passes when both calls return, at full volume and at
    // the lowest audible one.
    player->playFile(sound, 100);
    player->playFile(sound, 1);
}

} // namespace
} // namespace pax
