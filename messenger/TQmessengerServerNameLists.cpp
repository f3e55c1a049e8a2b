/*
 * Takes in name lists that other nodes send and builds the one this node sends. A received list
 * either replaces the directory or is merged into it entry by entry; what was left out is logged
 * once, and the cleanup then refreshes views, passes the news on, saves, requeues and scans. In a
 * merge the sender's standing decides how much is believed: availability comes from a server's
 * list only, and for a known user only if the report passes the sighting check. A sighting time of
 * 0 stands throughout for a user this node has not seen itself.
 */
#include "messenger/TQmessengerServer.h"

#include "core/TextCompare.h"
#include "core/aHash.h"
#include "core/reportFailures.h"
#include "core/stringUtilities.h"
#include "net/TQbodyParser.h"
#include "net/TQmessage.h"
#include "net/TQstuff.h"
#include "node/TQdestinationList.h"
#include "node/TQnode.h"

#include <algorithm>
#include <utility>

namespace pax {

namespace {

const QString kSource = QStringLiteral("TQmessengerServer");
// The same letter in two roles: kViaServer is the key under which an entry's data names the server
// its user is reached through, kServerFlag the mark looked for in a node's flags.
const QString kViaServer = QStringLiteral("s");
const QString kServerFlag = QStringLiteral("s");
// A sighting must be this many seconds newer than this node's own to be believed.
constexpr double kFresherBy = 30;

// The user under the list's index-th name; null when the name cannot be used or the value is no
// record of a user of that name.
std::shared_ptr<TQdestination> listedUser(const aHash& nameList, qsizetype index, QString& name) {
    // The name is filled in even when the result is null, so the caller can still tell the tally
    // which entry was skipped. The record must carry the same name as its key, or one user's data
    // would be filed under another's name.
    Variant value;
    nameList.nthPair(index, name, value);
    auto user = value.objectAs<TQdestination>();
    return TQmessengerServer::isUsableName(name) && user && textEquals(user->name, name) ? user
                                                                                         : nullptr;
}

} // namespace

// What a received list left out, told once per list rather than once per entry.
struct TQmessengerServer::NameListTally {
    qsizetype unusable = 0;
    QString firstUnusable;
    qsizetype overLimit = 0;
    qsizetype refused = 0;
    QString firstRefused;

    void noteUnusable(const QString& name) {
        // The old count is tested while the new one is stored, so the first call keeps its name
        // and later calls only count.
        if (unusable++ == 0) {
            firstUnusable = name;
        }
    }
    void noteRefused(const QString& name, const QString& why) {
        if (refused++ == 0) {
            // Holds the escaped name, the closing quote and the reason in one text, which is why
            // the log line only opens the quote: name ann with reason x is stored as ann": x and
            // shown as "ann": x.
            firstRefused = stringUtilities::escapeForLog(name) + QStringLiteral("\": ") + why;
        }
    }
    void log(const QString& sender) const {
        const QString from = stringUtilities::escapeForLog(sender);
        if (refused > 0) {
            // Sender and first entry go in through one two-argument call, which fills both places
            // in a single pass, so a percent sign inside a peer's name is not taken for a
            // placeholder.
            TQNlog(3, kSource,
                   QStringLiteral("Skipped %1 entries of the name list from %2 whose roster data "
                                  "cannot be taken (the first: \"%3)")
                       .arg(refused)
                       .arg(from, firstRefused));
        }
        if (unusable > 0) {
            TQNlog(3, kSource,
                   QStringLiteral("Skipped %1 entries of the name list from %2 whose name cannot "
                                  "be used or that are no record of that user (the first: \"%3\")")
                       .arg(unusable)
                       .arg(from, stringUtilities::escapeForLog(firstUnusable)));
        }
        if (overLimit > 0) {
            TQNlog(3, kSource,
                   QStringLiteral("Skipped %1 new users of the name list from %2: the directory "
                                  "holds %3 users")
                       .arg(overLimit)
                       .arg(from)
                       .arg(kMaxListedUsers));
        }
    }
};

// Read from the body parser's default limits, so that a change of those defaults reaches this
// value as well.
qsizetype TQmessengerServer::peerLineLimit() {
    return TQbodyLimits().maxLine;
}

void TQmessengerServer::handleControlMailNameListSettings(TQmessage& message, aHash& nameList) {
    reportFailures(QStringLiteral("TQmessengerServer:handleControlMailNameListSettings"), [&] {
        TQdestinationList* directory = m_node.destinationList();
        if (!directory) {
            return;
        }
        const QString sender = message.get(QStringLiteral("orig")).toText();
        // Settled before the list is applied: a replacement empties the directory and a merge can
        // rewrite the sender's flags, so the list must not decide how far its own sender is
        // believed.
        const auto senderEntry = directory->destination(sender);
        // A sender we hold no entry for is believed no more than a client.
        const bool senderIsServer = senderEntry && TQNhasNodeFlag(senderEntry->flags, kServerFlag);
        NameListTally tally;
        const bool replacing = !message.defined(kMergeNameList);
        // A replacement counts as a change whatever it brought; only a merge reports for itself
        // whether it altered anything.
        bool changed = true;
        if (replacing) {
            replaceDirectory(*directory, nameList, tally);
        } else {
            changed = mergeNameList(*directory, nameList, sender, senderIsServer, tally);
            if (holdsAllWeKnow(*directory, nameList)) {
                ++m_listsLikeOurs;
            }
        }
        tally.log(sender);
        handleControlMailNameListSettingsCleanup(changed, sender, senderIsServer, replacing);
    });
}

// Read after the merge: what the list brought counts as known to its sender.
bool TQmessengerServer::holdsAllWeKnow(const TQdestinationList& directory,
                                       const aHash& nameList) const {
    // A list with fewer entries than the directory must miss somebody: with 5 users here and 4
    // listed the answer is no without a single lookup.
    if (nameList.len() < directory.len()) {
        return false;
    }
    const QString own = m_node.myname();
    bool holds = true;
    // The walk goes on to the end after a mismatch, so the flag is tested first to spare the
    // remaining lookups and to keep a later match from turning the answer back to true.
    directory.forEachUser([&](const TQdestination& mine) {
        if (holds) {
            const auto listed = nameList.get(mine.name).objectAs<TQdestination>();
            holds = listed && !listedEntryIsBehind(mine, *listed, textEquals(mine.name, own));
        }
    });
    return holds;
}

// The list is behind only where it lacks an availability known here, and only if the sighting here
// is more than 30 newer. With 1000 here, a listed 960 is behind (990 < 1000) while 970 is not
// (1000 < 1000 fails). A user listed as available but not available here does not count, nor does
// this node's own entry.
bool TQmessengerServer::listedEntryIsBehind(const TQdestination& mine, const TQdestination& listed,
                                            bool own) const {
    return !own && mine.TCPIPdest().available() && !listed.TCPIPdest().available() &&
           listed.lastTimeSeenByMe + kFresherBy < mine.lastTimeSeenByMe;
}

// Hands out the count and sets it back to 0 in one step, so a list is counted in the result of one
// call only.
qint32 TQmessengerServer::takeListsLikeOurs() {
    return std::exchange(m_listsLikeOurs, 0);
}

// The own entry stays as it was: a list cannot take the local user's status or flags away, and
// a status arriving before the next scan still finds the entry.
void TQmessengerServer::replaceDirectory(TQdestinationList& directory, const aHash& nameList,
                                         NameListTally& tally) {
    const QString own = m_node.myname();
    // Fetched before the clear; the pointer held here keeps the entry alive until it is put back.
    // It goes in ahead of the list, so it has its place even when the list alone would fill the
    // directory up to kMaxListedUsers.
    const auto ownEntry = directory.destination(own);
    directory.clear();
    if (ownEntry) {
        directory.set(ownEntry->name, ownEntry);
    }
    for (qsizetype i = 0; i < nameList.len(); ++i) {
        QString name;
        const auto user = listedUser(nameList, i, name);
        if (!user) {
            tally.noteUnusable(name);
        } else if (textEquals(name, own)) {
            continue;
        } else if (directory.len() >= kMaxListedUsers) {
            ++tally.overLimit;
        } else {
            // Data, address and sighting time describe what the sender knew, not this node. With
            // the time at 0, shouldForward treats the user as not seen here until something newer
            // is learned, and the scan started by the cleanup goes looking.
            user->clearData();
            user->TCPIPdest().setIpAddr(QString());
            user->lastTimeSeenByMe = 0;
            directory.set(name, user);
        }
    }
}

// Returns whether anything changed that is worth passing on and saving. An entry goes through the
// checks in order, and a skipped one leaves the directory as it was; users the list does not
// mention stay.
bool TQmessengerServer::mergeNameList(TQdestinationList& directory, const aHash& nameList,
                                      const QString& sender, bool senderIsServer,
                                      NameListTally& tally) {
    bool changed = false;
    for (qsizetype i = 0; i < nameList.len(); ++i) {
        QString name;
        const auto incoming = listedUser(nameList, i, name);
        if (!incoming) {
            tally.noteUnusable(name);
            continue;
        }
        if (const QString refusal = listedEntryRefusal(*incoming); !refusal.isEmpty()) {
            tally.noteRefused(name, refusal);
            continue;
        }
        // The limit holds for new names only, so a full directory still takes news about the users
        // it already has.
        if (directory.len() >= kMaxListedUsers && !directory.defined(name)) {
            ++tally.overLimit;
            continue;
        }
        // Concerns entries the sender calls available and has a sighting time of its own for. It
        // happens whoever the sender is, and before it is known whether the entry here changes.
        if (incoming->TCPIPdest().available() && incoming->lastTimeSeenByMe != 0) {
            noteListedAvailable(name);
        }
        std::shared_ptr<TQdestination> entry;
        // The answer steers the rest: a new user counts as a change even from a client, an
        // existing one only if the update handler says so, and with another answer nothing more is
        // done for the name.
        const QString answer =
            directory.makeIfNotDefined(name, entry, incoming->platform, incoming->version,
                                       incoming->flags, incoming->lastTimeSeenByAnyone);
        if (answer == TQdestinationList::kNew) {
            handleControlMailNameListSettingsNewDest(name, *entry, *incoming, sender,
                                                     senderIsServer);
            changed = true;
        } else if (answer == TQdestinationList::kUpdated) {
            handleControlMailNameListSettingsUpdateDest(name, *entry, *incoming, sender,
                                                        senderIsServer, changed);
        }
    }
    return changed;
}

// The answer is the reason for turning an entry away, and mergeNameList takes an empty one as
// consent. Nothing is refused here.
QString TQmessengerServer::listedEntryRefusal(TQdestination& /*incoming*/) {
    return QString();
}

void TQmessengerServer::handleControlMailNameListSettingsNewDest(const QString& name,
                                                                 TQdestination& entry,
                                                                 const TQdestination& incoming,
                                                                 const QString& sender,
                                                                 bool senderIsServer) {
    reportFailures(QStringLiteral("TQmessengerServer:handleControlMailNameListSettingsNewDest"),
                   [&] {
                       // From a client the user is still added, with the fields given to
                       // makeIfNotDefined, but neither a server to go through nor an availability
                       // is recorded.
                       if (!senderIsServer) {
                           return;
                       }
                       // Taken without comparing sightings, as a user new to the directory has
                       // none here to weigh against. The sender is noted as the server to go
                       // through, which shouldForward reads back later.
                       const bool available = incoming.TCPIPdest().available();
                       entry.setData(kViaServer, sender);
                       entry.TCPIPdest().setAvailable(available);
                       logUserStatusChange(name, available);
                   });
}

void TQmessengerServer::handleControlMailNameListSettingsUpdateDest(
    const QString& name, TQdestination& entry, const TQdestination& incoming, const QString& sender,
    bool senderIsServer, bool& changed) {
    reportFailures(QStringLiteral("TQmessengerServer:handleControlMailNameListSettingsUpdateDest"),
                   [&] {
                       // The order matters: takeListedAvailability alters the entry, so it must
                       // come last, after the sender, the name and the freshness have passed. This
                       // node's own entry is never changed by a list.
                       if (!senderIsServer || textEquals(name, m_node.myname()) ||
                           !isFresherSighting(entry, incoming, senderIsServer) ||
                           !takeListedAvailability(name, entry, incoming, sender)) {
                           return;
                       }
                       // Only ever set to true, since the caller shares one flag among the entries
                       // of a list and a later entry must not undo an earlier change.
                       changed = true;
                       // Version, platform and flags only together with a change of availability.
                       takeOverNodeDetails(name, entry, incoming);
                   });
}

bool TQmessengerServer::isFresherSighting(const TQdestination& entry, const TQdestination& incoming,
                                          bool senderIsServer) const {
    // The margin must be exceeded, not just reached: against 1000 here, an incoming 1031 is
    // fresher and 1030 is not.
    const bool fresher = entry.lastTimeSeenByMe + kFresherBy < incoming.lastTimeSeenByMe;
    // A client has nothing better than a server's second-hand word.
    const bool secondHand = senderIsServer && !amServer() && incoming.lastTimeSeenByMe == 0;
    return fresher || secondHand;
}

// Returns false and leaves the entry untouched when the availability is already the same; true
// means that entry now rests on the sender's word.
bool TQmessengerServer::takeListedAvailability(const QString& name, TQdestination& entry,
                                               const TQdestination& incoming,
                                               const QString& sender) {
    const bool available = incoming.TCPIPdest().available();
    if (entry.TCPIPdest().available() == available) {
        return false;
    }
    // Address and sighting belonged to the state that is now given up. A time of 0 also makes
    // shouldForward go through the server recorded below instead of relying on an earlier direct
    // contact.
    entry.TCPIPdest().setIpAddr(QString());
    entry.lastTimeSeenByMe = 0;
    // The larger value is kept so that this time cannot run backwards: 500 here and 450 in the
    // list leaves 500.
    entry.lastTimeSeenByAnyone =
        std::max(entry.lastTimeSeenByAnyone, incoming.lastTimeSeenByAnyone);
    if (!textEquals(name, sender)) {
        entry.setData(kViaServer, sender); // the sender's own entry never names himself
    }
    entry.TCPIPdest().setAvailable(available);
    logUserStatusChange(name, available);
    return true;
}

void TQmessengerServer::takeOverNodeDetails(const QString& name, TQdestination& entry,
                                            const TQdestination& incoming) {
    if (!textEquals(entry.version, incoming.version)) {
        entry.version = incoming.version;
    }
    if (!textEquals(entry.platform, incoming.platform)) {
        entry.platform = incoming.platform;
    }
    if (!textEquals(entry.flags, incoming.flags)) {
        entry.flags = incoming.flags;
        TQdestinationList* directory = m_node.destinationList();
        // Reached only when the flags text has changed, and done only if the new flags lack the
        // server mark.
        if (directory && !TQNhasNodeFlag(entry.flags, kServerFlag)) {
            // Whoever was reached through him has to find a way of his own again.
            directory->clearListOfServer(name);
        }
    }
}

// Follows up a change to the directory. An empty changedUser means that many entries may differ
// and the views are rebuilt; a name limits the refresh to that user.
void TQmessengerServer::handleControlMailNameListSettingsCleanup(bool changed,
                                                                 const QString& sender,
                                                                 bool senderIsServer, bool replaced,
                                                                 const QString& changedUser) {
    reportFailures(QStringLiteral("TQmessengerServer:handleControlMailNameListSettingsCleanup"),
                   [&] {
                       TQdestinationList* directory = m_node.destinationList();
                       if (changed) {
                           if (directory && changedUser.isEmpty()) {
                               directory->refreshStatusClients(QString());
                           } else if (directory) {
                               directory->dataChangedStatusClients(changedUser);
                           }
                           // A server hands the news on to others but leaves out the sender, who
                           // has just told it. sendEntireNameList may put this off if its last
                           // push was too recent.
                           if (amServer()) {
                               sendEntireNameList(false, sender);
                           }
                           if (directory) {
                               directory->save();
                           }
                           // In a merge the handlers here take availability and the server to go
                           // through from a server's list alone, so a client's list gives waiting
                           // messages no new way to try.
                           if (senderIsServer) {
                               reQueueMessages();
                           }
                       }
                       // The entries taken from a replacing list have neither address nor sighting
                       // time, so the network has to be scanned to fill them in again.
                       if (replaced) {
                           scanNetwork();
                       }
                   });
}

// Sends an empty list with no merge key beside it. A receiver that handles it as replaceDirectory
// does keeps only its own entry, and then scans to find the others anew.
void TQmessengerServer::sendNullNameListToReplace(const QStringList& recipients,
                                                  const QString& requestID) {
    reportFailures(QStringLiteral("TQmessengerServer:sendNullNameListToReplace"), [&] {
        Dictionary settings;
        settings.setValue(kNameListSet, Variant(std::make_shared<aHash>()));
        sendControlMailSettings(settings, recipients, requestID, false);
    });
}

Variant TQmessengerServer::nameListToSend(bool merging) {
    TQdestinationList* directory = m_node.destinationList();
    if (!directory) {
        return Variant();
    }
    // Filled in by encodedNameList with the number of users that did not fit into the line.
    qsizetype leftOut = 0;
    const QString set = directory->encodedNameList(nameListLineLimit, leftOut);
    if (leftOut == 0) {
        return Variant(set);
    }
    TQNlog(3, kSource,
           merging ? QStringLiteral("The name list sent leaves out %1 users: the whole directory "
                                    "is longer than a peer takes")
                         .arg(leftOut)
                   : QStringLiteral("A replacing name list is not sent: the directory is longer "
                                    "than a peer takes by %1 users")
                         .arg(leftOut));
    // A merging receiver keeps users that are not mentioned, so a partial list does no harm. A
    // replacing one clears its directory first and would lose them: with 3 users left out, a merge
    // gets the shortened list and a replacement gets an empty value.
    return merging ? Variant(set) : Variant();
}

} // namespace pax
