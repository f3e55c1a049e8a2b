#pragma once

#include "app/sounds.h"
#include "settings/VKprefs.h"
#include "settings/myFactory.h"
#include "settings/notifyParams.h"
#include "settings/startupItemsState.h"
#include "storage/preferences.h"
#include "tests/app/RecordingSoundPlayer.h"
#include "tests/node/DirectoryFixture.h"
#include "tests/support/FakeScreens.h"
#include "tests/support/ManualTimers.h"
#include "tests/support/RecordingPrefsClient.h"
#include "ui/prefs/WindowPrefs.h"
#include "ui/prefs/windowPrefsContext.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QPointer>

#include <memory>

namespace pax::testing {

// The main settings file, its saves counted.
class CountingPrefs : public VKprefs {
public:
    explicit CountingPrefs(const QString& folder) { open(folder); }
    bool save() override {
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
    timerDriverFactory timers() const override { return manual->factory(); }
    qint32 currentPrefGroup() const override { return group; }
    void setCurrentPrefGroup(qint32 value) override { group = value; }

    // Every play as "file volume".
    QStringList played() const {
        QStringList out;
        for (const auto& [file, volume] : player.played) {
            out << file + u' ' + QString::number(volume);
        }
        return out;
    }

    RecordingSoundPlayer player;
    sounds table;
    std::unique_ptr<CountingPrefs> settings;
    std::shared_ptr<preferences> states;
    std::shared_ptr<const screenSet> desktop = std::make_shared<FakeScreens>(
        FakeScreens{{QRect(0, 0, 1600, 1000), QRect(0, 30, 1600, 970)}});
    TQdestinationList* users = nullptr;
    ManualTimers* manual = nullptr;
    bool option = false;
    qint32 group = 0;
};

// A directory of the local user Oli and the Preferences window over it.
class PrefsWindowFixture : public DirectoryFixture {
protected:
    PrefsWindowFixture() {
        open();
        directory->setDefault(true);
        context.users = directory.get();
        context.manual = &timers;
    }
    void TearDown() override { delete window.data(); }

    void addUsers(const QStringList& names) {
        for (const QString& name : names) {
            see(name, QStringLiteral("127.0.0.9"));
        }
    }
    void storeRecord(const QString& person, const notifyParams& record) {
        context.settings->set_(WindowPrefs::notifyKeyPrefix + person,
                               std::make_shared<notifyParams>(record));
    }
    std::shared_ptr<notifyParams> stored(const QString& person) const {
        return context.settings->get(WindowPrefs::notifyKeyPrefix + person)
            .objectAs<notifyParams>();
    }
    std::shared_ptr<notifyParams> pending(const QString& person) const {
        return window->changes()
            .get(WindowPrefs::notifyKeyPrefix + person)
            .objectAs<notifyParams>();
    }
    // Builds the window and shows it on the tab the context records, as the command does.
    WindowPrefs& openWindow() {
        WindowPrefs::shared(window, context)->openToGroup(context.group);
        return *window;
    }
    void showPerson(const QString& name) {
        window->personPopup()->setCurrentIndex(window->personPopup()->findText(name));
    }
    QStringList rows(const QComboBox& popup) const {
        QStringList out;
        for (int row = 0; row < popup.count(); ++row) {
            out << popup.itemText(row);
        }
        return out;
    }
    QStringList pendingKeys() const {
        QStringList keys;
        window->changes().keysAsStringList(keys);
        return keys;
    }
    // Watches the settings keys the window can put pending.
    void record(const QStringList& keys) {
        for (const QString& key : keys) {
            context.settings->registerPrefClient(&client, key);
        }
    }
    QStringList notified() const {
        QStringList out;
        for (const auto& call : client.calls) {
            out << call.key;
        }
        return out;
    }
    void runDeferredDeletes() const {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    ManualTimers timers;
    FakePrefsContext context{folder.path()};
    RecordingPrefsClient client;
    QPointer<WindowPrefs> window;
};

} // namespace pax::testing
