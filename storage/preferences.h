#pragma once

#include "core/Registration.h"
#include "storage/fileHash.h"
#include "storage/prefsClient.h"

#include <QHash>
#include <QString>

#include <vector>

namespace pax {

// A settings file with built-in defaults and per-key change notification. Opening loads the file
// and adds the defaults it lacks silently (saving once when any was added). set tells the key's
// receivers at once, also of an unchanged value; set_, deleteKey and clear tell nobody. Only
// the saving operations write the file.
// Receivers are not owned: each keeps the Registration of registerPrefClientScoped, or calls
// unregisterPrefClientAll before it goes. Unexpected failures are reported to betaStuff under
// "preferences.<operation>". A subclass that replaces load, save, setupPrefsFolder or the defaults
// constructs its base with the protected constructor and calls initialize at the end of its own
// constructor.
class preferences : public fileHash {
public:
    preferences(const QString& folder, const hash* defaults, const QString& fileName,
                const QString& fileTypeName, const QString& subfolderName);
    // In the operating system's settings folder.
    preferences(const hash* defaults, const QString& fileName, const QString& fileTypeName,
                const QString& subfolderName);

    // Stores in memory (queued while a save runs) and notifies (key, value, previous value).
    void set(const QString& key, const Variant& value) override;
    // Stores in memory without notifying anybody.
    virtual void set_(const QString& key, const Variant& value);
    virtual void setSave(const QString& key, const Variant& value);
    // set of every pair in the changes' order, then one save (also for no changes).
    virtual void applyChanges(const hash& changes);
    virtual void applyChangesNoCallback(const hash& changes);
    // Moves a value to another key (notifying the new key's receivers) and saves; nothing when
    // the old key holds nothing.
    virtual void applyChangeToKey(const QString& oldKey, const QString& newKey);

    // Appends the receiver to the key's receivers (twice registered, twice called); calls nothing.
    virtual void registerPrefClient(prefsClient* client, const QString& key);
    // As registerPrefClient; that one registration lasts until the result goes.
    [[nodiscard]] Registration registerPrefClientScoped(prefsClient* client, const QString& key);
    virtual void unregisterPrefClientAll(prefsClient* client);
    // Tells the key's receivers its current value, as both new and old value.
    virtual void notifyClients(const QString& key);

    // Binds the store to folder/subfolder/fileName, loads it and adds the missing defaults;
    // receivers registered before are dropped. Opening again reads the file again.
    virtual void initialize(const QString& folder, const hash* defaults, const QString& fileName,
                            const QString& fileTypeName, const QString& subfolderName);
    // The folder the file lives in: the subfolder (made when missing) or the folder itself.
    virtual QString setupPrefsFolder(const QString& folder);

protected:
    preferences() = default;
    // Calls the key's receivers in registration order; one that fails ends the walk.
    virtual void notifyClients(const QString& key, const Variant& newValue,
                               const Variant& oldValue);

    const QString& prefsFolderName() const { return m_prefsFolderName; }

private:
    using Setter = void (preferences::*)(const QString&, const Variant&);

    bool addMissingDefaults(const hash& defaults);
    // Stores every pair of changes with store (through the dispatch table), then saves once.
    void storeAllAndSave(const hash& changes, Setter store);

    QHash<QString, std::vector<prefsClient*>> m_clients; // folded key -> receivers
    RegistryLiveness m_liveness;
    QString m_prefsFolderName;
};

} // namespace pax
