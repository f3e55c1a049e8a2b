/*
 * Stands in for the program around the Preferences window, so tests can run the window without the
 * real application. Settings and window states live in a folder the caller provides, sounds go to
 * a player that records them, and the remaining answers come from public fields that a test sets.
 * The directory and the timers are borrowed pointers that start as null and have to be filled in
 * by the test.
 */
#pragma once

#include "app/sounds.h"
#include "settings/VKprefs.h"
#include "settings/myFactory.h"
#include "storage/preferences.h"
#include "tests/app/RecordingSoundPlayer.h"
#include "tests/support/FakeScreens.h"
#include "tests/support/ManualTimers.h"
#include "ui/prefs/windowPrefsContext.h"

#include <QComboBox>
#include <QStringList>

#include <memory>

namespace pax::testing {

// The main settings file, its saves counted.
class CountingPrefs : public VKprefs {
public:
    // Opens the file at once, so the settings are ready when the constructor returns.
    explicit CountingPrefs(const QString& folder) { open(folder); }
    bool save() override {
        // Counted before the base class saves, so an attempt that fails is counted too.
        ++saves;
        return VKprefs::save();
    }
    int saves = 0;
};

// The program as the Preferences window sees it: settings, window states and directory in a
// temporary folder, the sound table over a recording player, a held Option key and timers
// fired by hand.
class FakePrefsContext : public windowPrefsContext {
public:
    explicit FakePrefsContext(const QString& folder) : table(player) {
        myFactory::registerFactory();
        settings = std::make_unique<CountingPrefs>(folder);
        states = std::make_shared<preferences>(folder, nullptr, QStringLiteral("window states"),
                                               QStringLiteral("prefs"), QString());
        for (const char* name : {"Paxtell Status Change", "Basso", "Glass"}) {
            const QString sound = QString::fromLatin1(name);
            // The table is keyed by the plain name while the sound carries a path, so "Basso"
            // belongs to "/sounds/Basso.wav".
            table.set(sound, std::make_shared<soundNX>(player, "/sounds/" + sound + ".wav", 100));
        }
    }

    VKprefs& prefs() override { return *settings; }
    std::shared_ptr<preferences> winStates() override { return states; }
    std::shared_ptr<const screenSet> screens() override { return desktop; }
    TQdestinationList* directory() const override { return users; }
    QString myname() const override { return QStringLiteral("Oli"); }
    void fillSoundMenu(QComboBox& popup, const QString& name) override {
        table.fillSoundMenu(popup, name);
    }
    void playNamedSound(const QString& name, qint32 volume) override {
        table.playNamedSound(name, volume);
    }
    bool optionKeyDown() const override { return option; }
    // Uses the pointer without a check, so manual must be set before the window asks for timers.
    timerDriverFactory timers() const override { return manual->factory(); }
    qint32 currentPrefGroup() const override { return group; }
    void setCurrentPrefGroup(qint32 value) override { group = value; }

    // Every play as "file volume".
    QStringList played() const {
        QStringList out;
        for (const auto& [file, volume] : player.played) {
            // A recorded file "/sounds/Glass.wav" with volume 50 becomes "/sounds/Glass.wav 50",
            // in the order of playing.
            out << file + u' ' + QString::number(volume);
        }
        return out;
    }

    // Has to stay above the table, which is built from it: members are constructed in this order
    // and destroyed in reverse.
    RecordingSoundPlayer player;
    sounds table;
    std::unique_ptr<CountingPrefs> settings;
    std::shared_ptr<preferences> states;
    // One screen of 1600 by 1000. The second rectangle starts 30 lower and is 970 high, so both
    // end at 1000.
    std::shared_ptr<const screenSet> desktop = std::make_shared<FakeScreens>(
        FakeScreens{{QRect(0, 0, 1600, 1000), QRect(0, 30, 1600, 970)}});
    // Not owned. Whoever sets it must keep the list alive as long as the context is used.
    TQdestinationList* users = nullptr;
    ManualTimers* manual = nullptr;
    bool option = false;
    qint32 group = 0;
};

} // namespace pax::testing
