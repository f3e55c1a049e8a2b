/*
 * Keeps preferences in a file store and tells registered clients when one is set. Both
 * constructors lead to initialize, which settles the folder, binds the file, loads it and fills in
 * missing defaults. set stores and notifies, set_ only stores, and neither asks for a save, so the
 * methods that apply several changes finish with a single one. Client lists are kept by folded key
 * and hold bare pointers, so a client has to be unregistered before it goes away.
 */
#include "storage/preferences.h"

#include "core/Exceptions.h"
#include "core/TextCompare.h"
#include "core/assertionStuff.h"
#include "core/reportFailures.h"
#include "storage/PreferencesStuff.h"

#include <QDir>

#include <algorithm>

namespace pax {

preferences::preferences(const QString& folder, const hash* defaults, const QString& fileName,
                         const QString& fileTypeName, const QString& subfolderName) {
    reportFailures(QStringLiteral("preferences.preferences2"),
                   [&] { initialize(folder, defaults, fileName, fileTypeName, subfolderName); });
}

preferences::preferences(const hash* defaults, const QString& fileName, const QString& fileTypeName,
                         const QString& subfolderName) {
    reportFailures(QStringLiteral("preferences.preferences1"), [&] {
        initialize(PreferencesStuff::preferencesGetOSPrefsFolder(), defaults, fileName,
                   fileTypeName, subfolderName);
    });
}

void preferences::initialize(const QString& folder, const hash* defaults, const QString& fileName,
                             const QString& fileTypeName, const QString& subfolderName) {
    reportFailures(QStringLiteral("preferences.initialize"), [&] {
        // Has to be set before setupPrefsFolder runs, which reads it.
        m_prefsFolderName = subfolderName;
        const QString home = setupPrefsFolder(folder);
        // An empty path ends the set-up here: no file gets bound, and neither the load nor the
        // defaults run.
        if (home.isEmpty()) {
            throw NilObjectException("preferences: no folder for " + fileName.toStdString());
        }
        bindFile(QDir(home).filePath(fileName), fileTypeName);
        m_clients.clear();
        // Loading before the defaults lets the file's values win. The result is not needed: with
        // no file yet, the defaults are added to the table and saved, which creates it.
        load();
        if (defaults && addMissingDefaults(*defaults)) {
            save();
        }
    });
}

// With A=1 in the file and defaults A=5 and B=2, A stays 1, B is added and the result is true.
// Storing through set_ means no client hears of it.
bool preferences::addMissingDefaults(const hash& defaults) {
    bool added = false;
    const qsizetype count = defaults.len();
    for (qsizetype i = 0; i < count; ++i) {
        QString key;
        Variant value;
        defaults.nthPair(i, key, value);
        if (!defined(key)) {
            set_(key, value);
            added = true;
        }
    }
    return added;
}

QString preferences::setupPrefsFolder(const QString& folder) {
    return reportFailures(QStringLiteral("preferences.setupPrefsFolder"), QString(), [&] {
        QString result = folder;
        // Without a subfolder name the given folder is returned as it is, and no folder is made.
        if (!folder.isEmpty() && !m_prefsFolderName.isEmpty()) {
            result = QDir(folder).filePath(m_prefsFolderName);
            files().makeFolder(result);
        }
        assertionStuff::assertNotNil(result, QStringLiteral("Couldn/t setup the prefs folder!"));
        return result;
    });
}

void preferences::set(const QString& key, const Variant& value) {
    reportFailures(QStringLiteral("preferences.set"), [&] {
        // Read before the store, which replaces it. The new value is passed on to the clients
        // rather than read back, because a set made while a save runs is only queued and get would
        // still give the old one.
        const Variant oldValue = get(key);
        fileHash::set(key, value);
        notifyClients(key, value, oldValue);
    });
}

void preferences::set_(const QString& key, const Variant& value) {
    reportFailures(QStringLiteral("preferences.set_"), [&] { fileHash::set(key, value); });
}

void preferences::setSave(const QString& key, const Variant& value) {
    reportFailures(QStringLiteral("preferences.setSave"), [&] {
        set(key, value);
        save();
    });
}

void preferences::applyChanges(const hash& changes) {
    reportFailures(QStringLiteral("preferences.applyChanges"),
                   [&] { storeAllAndSave(changes, &preferences::set); });
}

void preferences::applyChangesNoCallback(const hash& changes) {
    reportFailures(QStringLiteral("preferences.applyChangesNoCallback"),
                   [&] { storeAllAndSave(changes, &preferences::set_); });
}

// With set as the setter, the clients of the first key are called while later keys still have
// their old values, and before the save. The save is asked for even when changes is empty.
void preferences::storeAllAndSave(const hash& changes, Setter store) {
    const qsizetype count = changes.len();
    for (qsizetype i = 0; i < count; ++i) {
        QString key;
        Variant value;
        changes.nthPair(i, key, value);
        (this->*store)(key, value);
    }
    save();
}

void preferences::applyChangeToKey(const QString& oldKey, const QString& newKey) {
    reportFailures(QStringLiteral("preferences.applyChangeToKey"), [&] {
        const Variant value = get(oldKey);
        if (value.isNil()) {
            return;
        }
        // Removing first keeps the value when both names are the same key; the other way round,
        // the removal would take away what was just set. The set that follows tells the clients of
        // newKey, with the value newKey had before as the old one.
        deleteKey(oldKey);
        set(newKey, value);
        save();
    });
}

void preferences::registerPrefClient(prefsClient* client, const QString& key) {
    // Folding lets a change reach the client whatever spelling of the key it uses. Repeats are
    // kept: a client registered twice for a key is called twice per change.
    reportFailures(QStringLiteral("preferences.registerPrefClient"),
                   [&] { m_clients[foldedKey(key)].push_back(client); });
}

Registration preferences::registerPrefClientScoped(prefsClient* client, const QString& key) {
    registerPrefClient(client, key);
    return m_liveness.make([this, client, folded = foldedKey(key)] {
        reportFailures(QStringLiteral("preferences.unregisterPrefClient"), [&] {
            const auto receivers = m_clients.find(folded);
            if (receivers == m_clients.end()) {
                return;
            }
            // The latest of its registrations for the key goes; earlier ones keep their turn.
            const auto found = std::find(receivers->rbegin(), receivers->rend(), client);
            // The client may already have been taken out by unregisterPrefClientAll; then there is
            // nothing to erase.
            if (found != receivers->rend()) {
                // A reverse iterator's base is one element further on, hence the step first. In
                // [A, B, A] the search for A stops at index 2, next moves to index 1, and its base
                // is index 2 again, the element to erase.
                receivers->erase(std::next(found).base());
            }
        });
    });
}

void preferences::unregisterPrefClientAll(prefsClient* client) {
    reportFailures(QStringLiteral("preferences.unregisterPrefClient"), [&] {
        for (auto& receivers : m_clients) {
            std::erase(receivers, client); // an emptied list stays
        }
    });
}

void preferences::notifyClients(const QString& key) {
    reportFailures(QStringLiteral("preferences.notifyClients2"), [&] {
        const Variant current = get(key);
        // Nothing was set here, so clients get the current value as both the new and the old one.
        notifyClients(key, current, current);
    });
}

void preferences::notifyClients(const QString& key, const Variant& newValue,
                                const Variant& oldValue) {
    reportFailures(QStringLiteral("preferences.notifyClients1"), [&] {
        const QString folded = foldedKey(key);
        // The receivers of the moment: one registered during the walk waits for the next change,
        // one removed during the walk is not called any more.
        const std::vector<prefsClient*> receivers = m_clients.value(folded);
        for (prefsClient* receiver : receivers) {
            // Looked up again for each receiver, since the one called before may have registered
            // or unregistered clients, which can leave an earlier iterator invalid.
            const auto current = m_clients.constFind(folded);
            if (current != m_clients.constEnd() &&
                std::find(current->begin(), current->end(), receiver) != current->end()) {
                receiver->prefChanged(key, newValue, oldValue);
            }
        }
    });
}

} // namespace pax
