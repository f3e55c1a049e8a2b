/*
 * Keeps the directory of users, merges sightings into it and tells the registered observers what
 * changed. A sighting passes from addTCPIP() through mergeSighting() and applySighting() to
 * mergeGate(), which refuses bad or deleted names and otherwise finds or makes the record that the
 * steps above it fill in. Records are shared pointers changed in place, so a change has to be
 * announced through listChanging() or noteChanged(). Deletions are remembered with their time, and
 * renames in m_renamedTo, so that late reports do not bring an old name back.
 */
#include "node/TQdestinationList.h"

#include "core/TextCompare.h"
#include "core/plainName.h"
#include "core/reportFailures.h"
#include "net/TQnodeServices.h"
#include "net/TQstuff.h"
#include "net/helloPacket.h"
#include "node/TQdestinationStatusClient.h"
#include "node/discoverySighting.h"
#include "platform/RealFiles.h"

#include <QDir>

#include <algorithm>

namespace pax {

namespace {

// The same letter in two roles: the first is a key in a user's data, whose value names the server
// the user is reached through; the second is a flag in a node's flags.
const QString kViaServer = QStringLiteral("s");
const QString kServerFlag = QStringLiteral("s");

void logRefusedName(const QString& name) {
    TQNlogRefusedName(QStringLiteral("TQdestinationList"), name);
}

} // namespace

TQdestinationList::TQdestinationList(const QString& listFile, const QString& deletedNamesFile,
                                     const QString& notesFile, const TQnodeServices* node,
                                     const Clock& clock)
    : selfLoadFileHash(listFile, QStringLiteral("destlist"), Deferred{}), m_node(node),
      m_clock(clock), m_deletedNames(deletedNamesFile), m_privateNotes(notesFile) {
    reportFailures(QStringLiteral("TQdestinationList"), [this] {
        // Runs in this body and not in the base constructor, where the members of this class do
        // not exist yet and its overrides cannot be reached.
        setFiles(std::make_shared<RealFiles>(RealFiles::Sharing::WithFolderGroup));
        setJournalled(true);
        loadOrWriteDefaults();
    });
    m_saveTimer.setSingleShot(true);
    // A zero interval fires as soon as the event loop has dealt with what is waiting, so a burst
    // of sightings ends in a single save.
    m_saveTimer.setInterval(0);
    QObject::connect(&m_saveTimer, &QTimer::timeout, [this] {
        if (m_unsavedSightings) {
            save();
        }
    });
}

TQdestinationList::~TQdestinationList() {
    // The timer cannot fire any more, so the save it was waiting to make is made here.
    if (m_saveTimer.isActive() && m_unsavedSightings) {
        reportFailures(QStringLiteral("TQdestinationList"), [this] { save(); });
    }
}

bool TQdestinationList::save() {
    // This save includes the sightings the timer was to write, so the pending one is called off
    // first.
    m_unsavedSightings = false;
    m_saveTimer.stop();
    return selfLoadFileHash::save();
}

void TQdestinationList::setCommit(std::shared_ptr<groupCommit> commit) {
    // All three files get the same commit object. The base class comes last because the pointer is
    // moved into it.
    m_deletedNames.setCommit(commit);
    m_privateNotes.setCommit(commit);
    selfLoadFileHash::setCommit(std::move(commit));
}

void TQdestinationList::saveSoon() {
    // A running timer is not started again, so repeated calls do not push the save back.
    if (m_unsavedSightings && !m_saveTimer.isActive()) {
        m_saveTimer.start();
    }
}

QString TQdestinationList::sharedListFile(const QString& machineFolder) {
    return QDir(PreferencesStuff::preferencesGetOSAppSupportFolder(machineFolder))
        .filePath(QStringLiteral("Paxtell 2 users"));
}

// A file written by hand or by an older program may hold values that are no destination, or
// names that could not have entered through the merge gate.
void TQdestinationList::takeLoadedPair(const QString& key, const Variant& value) {
    if (!isPlainName(key)) {
        logRefusedName(key);
        writeWholeNextSave(); // so that it is logged once
        return;
    }
    // A value that is no destination gives null here; its key is then passed on with an empty
    // value instead of being skipped.
    const auto d = value.objectAs<TQdestination>();
    // The key and the record's name are one text in memory when they are spelt alike.
    loadedPair(d && d->name == key ? d->name : key, d ? value : Variant());
}

QString TQdestinationList::myname() const {
    // Without a node the own name is empty, so no user with a name counts as the own one.
    return m_node ? m_node->myname() : QString();
}

bool TQdestinationList::isOwn(const TQdestination& destination) const {
    return textEquals(destination.name, myname());
}

std::shared_ptr<TQdestination> TQdestinationList::destination(const QString& name) const {
    // Goes through get(), so the record counts as handed out and possibly changed. Methods of this
    // class use held() to look at a record and call listChanging() themselves when they alter it.
    return get(name).objectAs<TQdestination>();
}

void TQdestinationList::listChanging(const Variant& value) const {
    if (const auto d = value.objectAs<TQdestination>()) {
        listChanging(*d);
    } else {
        // There is no record to mark here, so the change is counted for the list as a whole.
        ++m_listChanges;
    }
}

Variant TQdestinationList::get(const QString& key) const {
    Variant value = selfLoadFileHash::get(key);
    if (value.isObject()) {
        listChanging(value); // handed out: it may be changed in place
    }
    return value;
}

void TQdestinationList::set(const QString& key, const Variant& value) {
    // Has to run before the base class stores the new value, while the old record can still be
    // found under the key. Both are marked, as the old one leaves the list and the new one enters
    // it.
    listChanging(theHash().value(key));
    listChanging(value);
    selfLoadFileHash::set(key, value);
}

void TQdestinationList::deleteKey(const QString& key) {
    // A removal leaves no record behind to carry a mark, so it raises the list's counter, as
    // clear() and load() do.
    ++m_listChanges;
    selfLoadFileHash::deleteKey(key);
}

void TQdestinationList::clear() {
    ++m_listChanges;
    selfLoadFileHash::clear();
}

bool TQdestinationList::load() {
    ++m_listChanges;
    return selfLoadFileHash::load();
}

// A record changed in place involves no set() the base class could notice, so it is told by name
// here.
void TQdestinationList::noteChanged(const QString& name) {
    if (const auto d = held(name)) {
        listChanging(*d);
    }
    selfLoadFileHash::noteChanged(name);
}

void TQdestinationList::setDefault(bool touch) {
    reportFailures(QStringLiteral("TQDestinationList:setDefault"), [&] {
        // Enters the node itself at the loopback address. With touch false a new entry gets the
        // time 0, so isAvailable() is false for it although its flag is set.
        addTCPIP(myname(), QStringLiteral("127.0.0.1"), true, TQNplatform(),
                 m_node ? m_node->version() : QString(), QString(), touch);
    });
}

QString TQdestinationList::makeIfNotDefined(const QString& name,
                                            std::shared_ptr<TQdestination>& destination,
                                            const QString& platform, const QString& version,
                                            const QString& flags, double time) {
    // A failure inside the gate is answered with kPrevDelete, so the caller takes it for a
    // refusal.
    return reportFailures(QStringLiteral("TQDestinationList:makeIfNotDefined"), kPrevDelete, [&] {
        return mergeGate(name, destination, platform, version, flags, time);
    });
}

QString TQdestinationList::mergeGate(const QString& name,
                                     std::shared_ptr<TQdestination>& destination,
                                     const QString& platform, const QString& version,
                                     const QString& flags, double time) {
    if (!isPlainName(name)) {
        logRefusedName(name);
        return kBadName;
    }
    if (m_deletedNames.defined(name)) {
        // Only a report older than the deletion is refused. For a deletion at 1000, a report of
        // 999 gives kPrevDelete, while one of 1000 lifts the deletion and goes on. A sighting
        // without touch carries the time 0 and so loses to any positive deletion time.
        if (time < m_deletedNames.deletionTime(name)) {
            return kPrevDelete;
        }
        m_deletedNames.removeName(name);
    }
    if (auto known = held(name)) {
        listChanging(*known); // the caller merges into it
        destination = std::move(known);
        return kUpdated;
    }
    m_renamedTo.remove(foldedKey(name)); // the old name is somebody else's from now on
    // The time given becomes lastTimeSeenByAnyone only; lastTimeSeenByMe stays 0 until touch() is
    // called on the record.
    auto made = std::make_shared<TQdestination>(name, platform, version, flags, time);
    // The own entry keeps the default colour; other users get one picked from their name.
    if (!textEquals(name, myname())) {
        made->displayColor = TQNuserColorPickRandom(name);
    }
    set(name, made);
    destination = std::move(made);
    return kNew;
}

void TQdestinationList::addTCPIP(const QString& name, const QString& address, bool available,
                                 const QString& platform, const QString& version,
                                 const QString& flags, bool touch) {
    reportFailures(QStringLiteral("TQdestinationList:addTCPIP"), [&] {
        mergeSighting(name, address, available, platform, version, flags, touch);
    });
}

// A hello packet counts as a direct sighting, so touch is passed as true.
void TQdestinationList::addTCPIP(const helloPacket& hello, const QString& address, bool available) {
    addTCPIP(hello.name(), address, available, hello.platform(), hello.version(), hello.flags(),
             true);
}

bool TQdestinationList::isHeldElsewhere(const QString& name, const QString& address) const {
    return discoverySighting::isHeldElsewhere(*this, name, address, true);
}

void TQdestinationList::mergeSighting(const QString& sighted, const QString& address,
                                      bool available, const QString& platform,
                                      const QString& version, const QString& flags, bool touch) {
    // Mail the renamed user's program sent before the rename reached it would bring the old name
    // back as a second user.
    const QString name = sightedName(sighted, address);
    // The file changes only when the user's record does (within a second, seeing a user again at
    // the same address changes nothing).
    const auto known = held(name);
    // The text is kept because the record is changed in place: afterwards known and after are
    // normally the same object, and comparing the pointers would reveal only a new entry.
    const QString before = known ? known->serialize() : QString();
    applySighting(name, address, available, platform, version, flags, touch);
    const auto after = held(name);
    if (after && (after != known || after->serialize() != before)) {
        // Only noted here. The file is written when save() runs; saveSoon() starts its timer only
        // while this flag is set.
        m_unsavedSightings = true;
        noteChanged(name);
    }
}

void TQdestinationList::applySighting(const QString& name, const QString& address, bool available,
                                      const QString& platform, const QString& version,
                                      const QString& flags, bool touch) {
    const double time = touch ? now() : 0;
    std::shared_ptr<TQdestination> d;
    const QString result = mergeGate(name, d, platform, version, flags, time);
    if (result != kNew && result != kUpdated) {
        return;
    }
    d->TCPIPdest().setIpAddr(address);
    // Compared before the flag is overwritten. Observers hear of a known user only when this flag
    // changes, not when the address alone does.
    const bool changed = d->TCPIPdest().available() != available;
    d->TCPIPdest().setAvailable(available);
    if (touch) {
        d->touch(time);
    }
    // A new user is announced with a refresh, not a status change. The steps below compare with
    // earlier values, and the gate has already given the new record these flags and this version.
    if (result == kNew) {
        refreshStatusClients(name);
        return;
    }
    // Needs the old flags, so it must stay ahead of the assignment below.
    if (!textEquals(flags, d->flags) && !TQNhasNodeFlag(flags, kServerFlag)) {
        clearListOfServer(name); // it stopped serving, so it is nobody's via-server any more
    }
    d->flags = TQdestination::sharedText(flags);
    d->version = TQdestination::sharedText(version);
    if (changed) {
        notifyStatusClients(name);
    }
    // A report without touch is no direct sighting and leaves the entry alone. The key stays with
    // an empty value, which the readers of this entry treat as no server.
    if (touch && !d->getData(kViaServer).isEmpty()) {
        d->setData(kViaServer, QString()); // seen directly, no longer reached through a server
    }
}

void TQdestinationList::setUnavailable(const QString& name) {
    reportFailures(QStringLiteral("TQDestinationList:setUnAvailable"), [&] {
        const auto d = held(name);
        if (!d) {
            return;
        }
        // Read before the flag is cleared. isAvailable() also asks for an address and a last-seen
        // time, so a user whose flag was set without them goes unavailable without a notification.
        const bool wasAvailable = d->isAvailable();
        listChanging(*d);
        d->TCPIPdest().setAvailable(false);
        noteChanged(name);
        save();
        if (wasAvailable) {
            notifyStatusClients(name);
        }
    });
}

void TQdestinationList::reset() {
    reportFailures(QStringLiteral("TQDestinationList.reset"), [this] {
        forEachDestination([this](TQdestination& d) {
            if (d.TCPIPdest().available()) {
                d.TCPIPdest().setAvailable(false);
                noteChanged(d.name);
            }
        });
        // One refresh with an empty name stands for the whole list, in place of a status change
        // for each user.
        refreshStatusClients(QString());
    });
}

void TQdestinationList::touch(const QString& name) {
    if (const auto d = held(name)) {
        d->touch(now());
        noteChanged(name);
    }
}

void TQdestinationList::getRecentIPList(Dictionary& addresses) const {
    forEachDestination([&addresses](const TQdestination& d) {
        const QString& address = d.TCPIPdest().ipAddr();
        // Takes the addresses of users who are not available now, each address once. The value is
        // its position: the count is read before the insertion, so the first address gets 0 and
        // the second 1.
        if (!d.isAvailable() && !address.isEmpty() && !addresses.hasKey(address)) {
            addresses.setValue(address, qint32(addresses.count()));
        }
    });
}

void TQdestinationList::getAvailableList(list& destinations) const {
    for (qsizetype i = 0; i < theHash().count(); ++i) {
        // Looks into the hash directly and calls get() only for a match, so users who are merely
        // examined are not marked as changing.
        const auto d = theHash().valueAt(i).objectAs<TQdestination>();
        if (d && d->isAvailable()) {
            destinations.append(get(theHash().keyAt(i))); // handed out: may be changed
        }
    }
}

list TQdestinationList::getAllNamesAsList(const QString& except) const {
    list names;
    forEachDestination([&](const TQdestination& d) {
        if (except.isEmpty() || !textEquals(d.name, except)) {
            names.append(d.name);
        }
    });
    return names;
}

bool TQdestinationList::noServerOnList() const {
    // Stays true for an empty list; a single user with the server flag makes it false.
    bool noServer = true;
    forEachDestination([&noServer](const TQdestination& d) {
        noServer = noServer && !TQNhasNodeFlag(d.flags, kServerFlag);
    });
    return noServer;
}

void TQdestinationList::registerDestinationStatusClient(TQdestinationStatusClient* client) {
    // The pointer is not owned, so a client has to be unregistered before it is destroyed. One
    // registered twice is told twice, and each unregistering removes one of its entries.
    m_clients.push_back(client);
}

Registration
TQdestinationList::registerDestinationStatusClientScoped(TQdestinationStatusClient* client) {
    registerDestinationStatusClient(client);
    // The matching unregister call travels in the returned Registration, so the client need not
    // make it itself.
    return m_liveness.make([this, client] { unregisterDestinationStatusClient(client); });
}

void TQdestinationList::unregisterDestinationStatusClient(TQdestinationStatusClient* client) {
    const auto found = std::find(m_clients.begin(), m_clients.end(), client);
    if (found != m_clients.end()) {
        m_clients.erase(found);
    }
}

// Observers may register or unregister others while they are told; one that has left is not
// called any more.
template <class Fn>
void TQdestinationList::forEachClient(Fn&& fn) {
    // The copy keeps the loop valid when a callback makes m_clients grow or shrink. A client
    // registered during the round is not in the copy and hears only of later events.
    const auto clients = m_clients;
    for (TQdestinationStatusClient* client : clients) {
        if (std::find(m_clients.begin(), m_clients.end(), client) != m_clients.end()) {
            fn(*client);
        }
    }
}

void TQdestinationList::notifyStatusClients(const QString& name) {
    reportFailures(QStringLiteral("TQDestinationList.notifyStatusClients"), [&] {
        if (const auto d = held(name)) {
            // Read once before the round, so every client is told the same status even if one of
            // them changes the record.
            const QString status = d->getStatus();
            forEachClient([&](TQdestinationStatusClient& client) {
                client.destinationStatusChanged(name, status);
            });
        }
    });
}

void TQdestinationList::refreshStatusClients(const QString& name) {
    reportFailures(QStringLiteral("TQDestinationList:refreshStatusClients"), [&] {
        forEachClient([&](TQdestinationStatusClient& client) {
            client.destinationStatusRefresh(*this, name);
        });
    });
}

void TQdestinationList::dataChangedStatusClients(const QString& name) {
    reportFailures(QStringLiteral("TQDestinationList:dataChangedStatusClients"), [&] {
        forEachClient(
            [&](TQdestinationStatusClient& client) { client.destinationDataChanged(*this, name); });
    });
}

void TQdestinationList::deleteKey(const QString& name, double time, bool refresh) {
    reportFailures(QStringLiteral("TQdestinationList:delete"), [&] {
        // Asked before the removal. A name that is not in the directory is still recorded as
        // deleted, but observers are refreshed only when an entry really went away.
        const bool held = defined(name);
        removeUser(name, time);
        if (held && refresh) {
            refreshStatusClients(QString());
        }
    });
}

void TQdestinationList::removeUser(const QString& name, double time) {
    // The one-argument overload, which only takes the entry out; the overload with a time calls
    // this method.
    deleteKey(name);
    // The time is what mergeGate() later compares reports with, so it decides which of them can
    // bring the user back.
    m_deletedNames.addName(name, time);
    m_privateNotes.deleteName(name);
}

void TQdestinationList::changeName(const QString& oldName, const QString& newName, double time) {
    reportFailures(QStringLiteral("TQdestinationList:changeName"), [&] {
        if (!isPlainName(newName)) {
            logRefusedName(newName);
            return;
        }
        // Taken before removeUser(): this pointer keeps the record alive while it is out of the
        // hash.
        const auto d = held(oldName);
        removeUser(oldName, time);
        // Done even when the renamed user has no entry here, since other users may still name it
        // as their server.
        renameViaServer(oldName, newName);
        if (!d) {
            return;
        }
        d->name = newName;
        // Keeps chains one step long. After A became B and B becomes C, the entry for A is changed
        // to C and one from B to C is added, so either old name leads straight to C.
        for (QString& renamed : m_renamedTo) {
            if (textEquals(renamed, oldName)) {
                renamed = newName; // renamed twice: the latest name counts
            }
        }
        m_renamedTo.insert(foldedKey(oldName), newName);
        // A name in use must not lead elsewhere. When A became B and is now renamed back to A, the
        // loop turns A's entry into A to A, and this removes it; B to A remains.
        m_renamedTo.remove(foldedKey(newName));
        // An earlier deletion of the new name would let mergeGate() refuse reports older than it,
        // although the user now goes by that name.
        m_deletedNames.removeName(newName);
        // Removed first, so the key takes the new spelling even when it differs only in case.
        deleteKey(newName);
        set(newName, d);
        refreshStatusClients(QString());
    });
}

QString TQdestinationList::renamedTo(const QString& name) const {
    return m_renamedTo.value(foldedKey(name));
}

QString TQdestinationList::sightedName(const QString& name, const QString& address) const {
    const QString renamed = renamedTo(name);
    const auto entry = renamed.isEmpty() ? nullptr : held(renamed);
    // The old name is translated only for a sighting from the address the renamed user has now.
    // From another address it is taken as a different user and stays as it is.
    return entry && entry->TCPIPdest().ipAddr() == address ? renamed : name;
}

void TQdestinationList::renameViaServer(const QString& oldName, const QString& newName) {
    forEachDestination([&](TQdestination& d) {
        const QString via = d.getData(kViaServer);
        if (!via.isEmpty() && textEquals(via, oldName)) {
            d.setData(kViaServer, newName);
            noteChanged(d.name);
        }
    });
}

void TQdestinationList::clearList() {
    reportFailures(QStringLiteral("TQdestinationList:delete"), [this] {
        const double time = now();
        // The names are collected first because removeUser() takes entries out of the hash, which
        // would upset a walk over it. The own entry is left out and so survives.
        const list names = getAllNamesAsList(myname());
        for (qsizetype i = 0; i < names.len(); ++i) {
            removeUser(names.get(i).toText(), time);
        }
        refreshStatusClients(QString());
    });
}

void TQdestinationList::clearListOfServer(const QString& serverName) {
    reportFailures(QStringLiteral("TQdestinationList:delete"), [&] {
        forEachDestination([&](TQdestination& d) {
            const QString via = d.getData(kViaServer);
            // The users themselves stay in the list; only their link to this server is emptied.
            // The own entry is passed over.
            if (!isOwn(d) && !via.isEmpty() && textEquals(via, serverName)) {
                d.setData(kViaServer, QString());
                noteChanged(d.name);
            }
        });
        // Writes at once, and with it any sightings noted earlier but not yet saved.
        save();
    });
}

} // namespace pax
