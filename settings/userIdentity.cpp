/*
 * Opens the enciphered identity store and sees to it that it holds a user name. The constructor
 * sets the file system and log, then open() initializes the store once without defaults, asks for
 * a name if none is defined, and initializes again with a table of defaults. load() notes in
 * m_unreadableFile whether a file was there but did not load, and open() uses that to move such a
 * file away first.
 */
#include "settings/userIdentity.h"

#include "core/Exceptions.h"
#include "core/aHash.h"
#include "core/logger.h"
#include "core/plainName.h"
#include "core/reportFailures.h"
#include "platform/OSuserName.h"
#include "settings/namePrompt.h"

#include <QFileInfo>

namespace pax {

namespace {

const QString kFileName = QStringLiteral("identity");
const QString kFileType = QStringLiteral("prefs");
const QString kNameKey = QStringLiteral("name");

} // namespace

userIdentity::userIdentity(const QString& dataFolder, namePrompt& prompt, logger* log,
                           const platformInfo& system, std::shared_ptr<Files> files)
    : m_log(log) {
    // The file system has to be in place before open(), since load() and setAsideUnreadableFile()
    // both go through files().
    setFiles(std::move(files));
    setLog(log);
    open(dataFolder, prompt, system);
}

void userIdentity::open(const QString& dataFolder, namePrompt& prompt, const platformInfo& system) {
    reportFailures(QStringLiteral("userIdentity.constructor"), [&] {
        initialize(dataFolder, nullptr, kFileName, kFileType, QString());
        aHash defaults;
        if (!defined(kNameKey)) {
            QString name = OSuserName::OSUserName(system);
            if (!askForName(prompt, name)) {
                // Leaving here skips both the renaming and the second initialize, so an unreadable
                // file also stays where it is.
                m_userCancel = true;
                return;
            }
            defaults.set(kNameKey, name);
            m_firstLaunch = true;
            if (m_unreadableFile) {
                setAsideUnreadableFile();
            }
        }
        // A name just confirmed survives this call: getDefaults() replaces "name" only when the
        // store itself defines one, which it does not on a first launch.
        getDefaults(defaults);
        initialize(dataFolder, &defaults, kFileName, kFileType, QString());
    });
}

bool userIdentity::askForName(namePrompt& prompt, QString& name) {
    // name goes in as the proposal, at first the system's user name, and comes back as the answer.
    // A refused answer is the next proposal, and only a plain name or a cancel ends the loop.
    while (prompt.askForName(name, QString())) {
        if (!name.isEmpty() && isPlainName(name)) {
            return true;
        }
        if (m_log) {
            m_log->log(3, QStringLiteral("userIdentity"),
                       QStringLiteral("name refused: it is empty, longer than %1 characters "
                                      "or holds a line break, a tab or a null character")
                           .arg(kLongestName));
        }
    }
    return false;
}

void userIdentity::setAsideUnreadableFile() {
    for (int n = 1;; ++n) {
        // With "identity.unreadable-1" already taken, n moves on to 2, so copies kept earlier are
        // not replaced.
        const QString aside = file() + QStringLiteral(".unreadable-") + QString::number(n);
        if (files().exists(aside)) {
            continue;
        }
        if (!files().rename(file(), aside)) {
            // The exception leaves open() before its second initialize, so the file that could not
            // be moved is not written over.
            throw IOException("the unreadable identity file could not be set aside");
        }
        if (m_log) {
            m_log->log(3, QStringLiteral("userIdentity"),
                       QStringLiteral("the identity file could not be read; kept as ") +
                           QFileInfo(aside).fileName());
        }
        return;
    }
}

bool userIdentity::load() {
    const bool exists = files().exists(file());
    const bool loaded = loadEncrypted();
    // A missing file also fails to load, but it is not unreadable; only the two results together
    // tell the cases apart.
    m_unreadableFile = exists && !loaded;
    return loaded;
}

bool userIdentity::save() {
    return saveEncrypted();
}

void userIdentity::getDefaults(hash& table) {
    table.set(QStringLiteral("password"), QString());
    table.set(QStringLiteral("usePassword"), false);
    table.set(QStringLiteral("onLaunch"), false);
    table.set(QStringLiteral("onLaunchOnce"), false);
    table.set(QStringLiteral("onInactive"), false);
    table.set(QStringLiteral("onHiding"), false);
    table.set(QStringLiteral("passTime"), qint32(0));
    if (defined(kNameKey)) {
        table.set(kNameKey, get(kNameKey));
    }
}

} // namespace pax
