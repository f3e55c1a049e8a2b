#pragma once

#include "platform/platformInfo.h"
#include "storage/preferences.h"

namespace pax {

class logger;
class namePrompt;

// The identity file "identity" in the data folder: the local user's name and a few lock keys,
// always written and read enciphered under the store's cipherPassword. Opening asks for the name
// when the file holds none; read firstLaunch and userCancel right after construction.
// A file that does not decipher is never overwritten: it is renamed "identity.unreadable-<n>"
// before a new identity is written.
class userIdentity : public preferences {
public:
    // The prompt is used only during construction. log, when given, must outlive the store.
    // files null: the real file system.
    userIdentity(const QString& dataFolder, namePrompt& prompt, logger* log = nullptr,
                 const platformInfo& system = systemPlatformInfo(),
                 std::shared_ptr<Files> files = nullptr);

    // The enciphered forms of the store's load and save: every save of the identity, those of
    // setSave and applyChanges included, is enciphered.
    bool load() override;
    bool save() override;
    // The lock keys with their defaults, then "name" copied from the store when it holds one.
    virtual void getDefaults(hash& table);

    // True when this opening asked for the name and the user confirmed it.
    bool firstLaunch() const { return m_firstLaunch; }
    // True when the user cancelled the name: nothing was written, and the program quits.
    bool userCancel() const { return m_userCancel; }

protected:
    userIdentity() = default;
    // Called at the end of a subclass constructor; see the public constructor.
    void open(const QString& dataFolder, namePrompt& prompt, const platformInfo& system);

private:
    // The user's name, asked until it is plain; false when the user cancelled.
    bool askForName(namePrompt& prompt, QString& name);
    // Renames an unreadable file to the first free "identity.unreadable-<n>".
    void setAsideUnreadableFile();

    bool m_firstLaunch = false;
    bool m_userCancel = false;
    bool m_unreadableFile = false; // the last load met a file that did not decipher
    logger* m_log = nullptr;
};

} // namespace pax
