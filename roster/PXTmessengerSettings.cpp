/*
 * Moves settings between nodes and keeps name-based data in step with renames and deletions. For
 * sending, one named section is copied and mailed. For receiving, the create step prepares a hash
 * for the status choices in sets and the run step reads it under the same key, so the two must run
 * in that order on the same dictionary. The "do not proxy" lists in the directory entries are
 * rewritten through one shared helper, which saves at most once per pass.
 */
#include "roster/PXTmessenger.h"

#include "core/TextCompare.h"
#include "core/aHash.h"
#include "core/listUtilities.h"
#include "core/reportFailures.h"
#include "core/stringUtilities.h"
#include "net/TQmessage.h"
#include "net/TQstuff.h"
#include "node/TQdestination.h"
#include "node/TQdestinationList.h"
#include "node/TQnode.h"
#include "roster/HVstatusList.h"
#include "roster/rosterData.h"
#include "storage/preferences.h"

namespace pax {

namespace {

const QString kSource = QStringLiteral("PXTmessenger");
const QString kChoicesSet = QStringLiteral("PXTstatusChoices");
// Its presence alone is the signal: the receiver asks defined() and does not look at the value, so
// sending false would merge as well.
const QString kMergeChoices = QStringLiteral("PXTstatusChoices+");
const QString kNotifyPrefix = QStringLiteral("notifyStatusChange");
const QString kPassPhrase = QStringLiteral("netPass");
const QString kSeparator = QStringLiteral(";");

// A copy, so what is left out of a section never touches the store itself.
Variant copyOf(const preferences* store) {
    // A null store gives a nil Variant, which sendSettings takes as nothing to send.
    return store ? Variant(store->clone()) : Variant();
}

} // namespace

// Splits the list of each entry, runs edit on it and writes the list back only if edit returns
// true. An edit that alters names but returns false loses its change, as names is a temporary.
void PXTmessenger::editDoNotProxyLists(const std::function<bool(list&)>& edit) {
    TQdestinationList* directory = m_node.destinationList();
    if (!directory) {
        return;
    }
    bool changed = false;
    const qsizetype count = directory->len();
    // The range is fixed at the start, but len() is read again on each turn: a directory that
    // shrinks meanwhile is not read past its end, and entries added beyond the first count are not
    // visited.
    for (qsizetype i = 0; i < count && i < directory->len(); ++i) {
        const auto entry = directory->nthValue(i).objectAs<TQdestination>();
        if (!entry) {
            continue;
        }
        list names = listUtilities::splitList(entry->getData(rosterKeys::noProxy), kSeparator);
        if (edit(names)) {
            entry->setData(rosterKeys::noProxy, listUtilities::joinList(names, kSeparator));
            changed = true;
        }
    }
    if (changed) {
        directory->save();
    }
}

void PXTmessenger::removeFromDoNotProxyLists(const QString& name) {
    reportFailures(QStringLiteral("PXTmessenger:removeFromDoNotProxyLists"), [&] {
        editDoNotProxyLists(
            [&](list& names) { return listUtilities::removeFromStringList(name, names); });
    });
}

// A rename can meet another entry that already holds the new name. If that entry has the later
// roster date, its status, notes and date are copied before the base class handles the rename and
// written back afterwards. With the held entry dated 200 and the renamed one 100, the held values
// are restored; with the dates the other way round, or when both names lead to the same entry, the
// result of the base class stands.
void PXTmessenger::handleNameChange(const QString& oldName, const QString& newName, double date) {
    TQdestinationList* directory = m_node.destinationList();
    const auto held = directory ? directory->destination(newName) : nullptr;
    const auto renamed = directory ? directory->destination(oldName) : nullptr;
    const bool keepHeld =
        held && renamed && held != renamed &&
        isLaterRosterDate(held->getData(rosterKeys::date), renamed->getData(rosterKeys::date));
    const QString status = keepHeld ? held->getData(rosterKeys::status) : QString();
    const QString notes = keepHeld ? held->getData(rosterKeys::notes) : QString();
    const QString changed = keepHeld ? held->getData(rosterKeys::date) : QString();
    TQmessengerServer::handleNameChange(oldName, newName, date);
    // The base class may have changed the directory, so the new name is looked up again before
    // anything is written to it.
    if (!keepHeld || !m_node.destinationList() || !m_node.destinationList()->destination(newName)) {
        return;
    }
    reportFailures(QStringLiteral("PXTmessenger:handleNameChange"), [&] {
        // Both writes carry the date saved from the held entry, not the date of the rename.
        directory->changeDataNoRefreshSave(newName, rosterKeys::status, status, changed);
        directory->changeData(newName, rosterKeys::notes, notes, changed);
    });
}

void PXTmessenger::changeNameBasedSettings(const QString& oldName, const QString& newName) {
    reportFailures(QStringLiteral("PXTmessenger:changeInNameBasedSettings"), [&] {
        editDoNotProxyLists([&](list& names) {
            return listUtilities::replaceInStringList(oldName, newName, names);
        });
        if (preferences* settings = mainSettings()) {
            // The user name is part of the key, so the key itself has to move, for example from
            // notifyStatusChangeAnn to notifyStatusChangeBea; otherwise doNotification would no
            // longer find the choice.
            settings->applyChangeToKey(kNotifyPrefix + oldName, kNotifyPrefix + newName);
        }
    });
}

// Fills a dictionary for the one section named and mails it to the recipients. An unknown section,
// a missing store or a nil name list leaves the dictionary empty, and then neither the mail nor
// the sound goes out.
void PXTmessenger::sendSettings(const QString& section, bool addAllowed, bool addChosen,
                                const QStringList& recipients) {
    reportFailures(QStringLiteral("PXTMessenger:sendSettings"), [&] {
        Dictionary settings;
        if (textEquals(section, QStringLiteral("Status Choices"))) {
            if (m_statusList) {
                settings.setValue(kChoicesSet, Variant(m_statusList->clone()));
                // Merging needs both flags; with either one off, the receiver clears its choices
                // before it takes these.
                if (addAllowed && addChosen) {
                    settings.setValue(kMergeChoices, Variant(true));
                }
            }
        } else if (textEquals(section, QStringLiteral("Networking"))) {
            const Variant network = copyOf(networkSettings());
            // set refers to the clone that network holds, so a key deleted from it is missing in
            // the mail but stays in the node's own settings.
            if (const auto set = network.objectAs<hash>()) {
                // Mail leaves plain from a node without a crypter: the phrase stays here.
                if (!m_node.crypter() && set->defined(kPassPhrase)) {
                    set->deleteKey(kPassPhrase);
                    TQNlog(3, kSource,
                           QStringLiteral("The network settings are sent without \"netPass\": "
                                          "this node does not encrypt"));
                }
                settings.setValue(QStringLiteral("VKnet"), network);
            }
        } else if (textEquals(section, QStringLiteral("Preferences"))) {
            if (const Variant main = copyOf(mainSettings()); !main.isNil()) {
                settings.setValue(QStringLiteral("VKprefs"), main);
            }
        } else if (textEquals(section, QStringLiteral("User List"))) {
            // Null when the directory is longer than a peer takes: a replacing list cut short
            // would delete the rest at the receivers.
            if (const Variant names = nameListToSend(false); !names.isNil()) {
                settings.setValue(kNameListSet, names);
            }
        }
        if (settings.count() == 0) {
            return;
        }
        sendControlMailSettings(settings, recipients, QString(), false);
        const preferences* main = mainSettings();
        if (m_sendSound && main && main->get(QStringLiteral("sendSoundActive")).toBoolean()) {
            m_sendSound();
        }
    });
}

void PXTmessenger::handleControlMailCreateSettingsHandlers(TQmessage& message, Dictionary& sets) {
    const auto what = [] {
        return QStringLiteral("PXTMessenger:handleControlMailCreateSettingsHandlers");
    };
    TQNhandlePeerInput(kSource, what, false, [&] {
        TQmessengerServer::handleControlMailCreateSettingsHandlers(message, sets);
        makeSettingsHandlerHashes(sets, message, {kChoicesSet});
        return true;
    });
}

void PXTmessenger::handleControlMailRunSettingsHandlers(TQmessage& message, Dictionary& sets) {
    const auto what = [] {
        return QStringLiteral("PXTMessenger:handleControlMailRunSettingsHandlers");
    };
    TQNhandlePeerInput(kSource, what, false, [&] {
        TQmessengerServer::handleControlMailRunSettingsHandlers(message, sets);
        const auto choices = sets.value(kChoicesSet).objectAs<hash>();
        // Mail without status choices ends here normally, as the base class has already run its
        // own handlers.
        if (!choices || !m_statusList) {
            return true;
        }
        TQNlog(
            3, kSource,
            QStringLiteral("Applying the status choices from %1")
                .arg(stringUtilities::escapeForLog(message.get(QStringLiteral("orig")).toText())));
        if (!message.defined(kMergeChoices)) {
            m_statusList->clear();
        }
        m_statusList->applyChanges(*choices);
        return true;
    });
}

} // namespace pax
