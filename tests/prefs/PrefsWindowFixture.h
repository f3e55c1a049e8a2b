/*
 * Sets up a directory, a fake program context and a recording settings client, and opens the
 * Preferences window over them. The constructor connects the context to the directory and the
 * timers, and openWindow then builds the window. Helpers read either the stored settings or the
 * window's pending changes, so a test can tell an edit from a saved one. Those that look into the
 * window need openWindow to have run.
 */
#pragma once

#include "settings/notifyParams.h"
#include "settings/startupItemsState.h"
#include "storage/preferences.h"
#include "tests/node/DirectoryFixture.h"
#include "tests/prefs/FakePrefsContext.h"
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

// A directory of the local user Oli and the Preferences window over it.
class PrefsWindowFixture : public DirectoryFixture {
protected:
    PrefsWindowFixture() {
        // The directory is used in the next lines, so it has to be opened first.
        open();
        directory->setDefault(true);
        context.users = directory.get();
        context.manual = &timers;
    }
    // Deletes the window while the context it works on still exists. If the window is already
    // gone, the guarded pointer gives null and the delete does nothing.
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
        // Looks at the settings themselves; an edit not yet applied shows in pending() instead.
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
        // The tab comes from context.group, so a test sets that before the call to open the window
        // elsewhere.
        WindowPrefs::shared(window, context)->openToGroup(context.group);
        return *window;
    }
    void showPerson(const QString& name) {
        // For a name not in the menu findText gives -1, and the popup is then left with no
        // selection instead of reporting an error.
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
            // Notices are asked for key by key, so a key missing from the list does not appear in
            // notified().
            context.settings->registerPrefClient(&client, key);
        }
    }
    QStringList notified() const {
        QStringList out;
        for (const auto& call : client.calls) {
            // One entry for each call in order, so a key that was announced twice appears twice.
            out << call.key;
        }
        return out;
    }
    void runDeferredDeletes() const {
        // Objects given to deleteLater wait for an event loop. This delivers those deletions at
        // once, to any receiver, without running one.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Declared before the context, which holds a pointer to it, so the timers are destroyed after
    // the context.
    ManualTimers timers;
    // The folder is inherited and therefore already exists when this member is built.
    FakePrefsContext context{folder.path()};
    RecordingPrefsClient client;
    // Becomes null by itself when the window is deleted elsewhere, so a test can check whether it
    // is gone.
    QPointer<WindowPrefs> window;
};

} // namespace pax::testing
