#pragma once

#include "core/Clock.h"
#include "core/Registration.h"
#include "core/list.h"
#include "net/TQdirectory.h"
#include "node/CoreDeletedNames.h"
#include "node/TQdestination.h"
#include "node/corePrivateNotes.h"
#include "storage/PreferencesStuff.h"
#include "storage/selfLoadFileHash.h"

#include <QStringList>
#include <QTimer>

#include <memory>
#include <vector>

namespace pax {

class helloPacket;
class networkInformation;
class TQdestinationStatusClient;
class TQnodeServices;

// The directory of known users: each user's name maps to that user's TQdestination, kept in the
// directory file (node/FORMATS.md). Merges, deletions and renames change the table in memory and
// their caller saves; setUnavailable, clearListOfServer, changeData and changePrivateData save
// themselves. Names are compared without letter case. Times are UTC seconds from the clock.
class TQdestinationList : public selfLoadFileHash, public TQdirectory {
public:
    // The merge gate's answers; anything but New or Updated means nothing was merged.
    static inline const QString kNew = QStringLiteral("new");
    static inline const QString kUpdated = QStringLiteral("updated");
    static inline const QString kPrevDelete = QStringLiteral("prevDelete");
    static inline const QString kBadName = QStringLiteral("badName");

    // Loads listFile, or writes an empty one (group-shared when its folder is, see
    // RealFiles::Sharing); loads the deleted names and notes. The node (its name and
    // version) and the clock must outlive the directory, or the node be detached first.
    TQdestinationList(const QString& listFile, const QString& deletedNamesFile,
                      const QString& notesFile, const TQnodeServices* node,
                      const Clock& clock = SystemClock::instance());
    ~TQdestinationList() override;

    // "Paxtell 2 users" in the folder all accounts of the machine share.
    static QString sharedListFile(const QString& machineFolder = PreferencesStuff::kMachineFolder);

    // The node cuts its link when it drops the directory; the own name then reads as "".
    void detachNode() { m_node = nullptr; }
    QString myname() const;

    // The user's destination, or null when the name is not held. It may be changed in place:
    // the next save writes it if it changed, and the next name list carries it as it then is.
    std::shared_ptr<TQdestination> destination(const QString& name) const;
    // The same, only to read: the saves need not look at it.
    std::shared_ptr<const TQdestination> find(const QString& name) const { return held(name); }

    // The table's own operations, which also tell the name list what changed.
    Variant get(const QString& key) const override;
    void set(const QString& key, const Variant& value) override;
    void deleteKey(const QString& key) override;
    void clear() override;
    bool load() override;
    // The user's record was changed in place: the next save and the next name list take it.
    void noteChanged(const QString& name);

    using selfLoadFileHash::setDefault; // the file's defaults: none, a new directory is empty
    // Adds the local user, available at 127.0.0.1. Not saved.
    void setDefault(bool touch);

    // --- merging -------------------------------------------------------------------------------
    // The merge gate: kPrevDelete for news (time) older than the name's deletion, kBadName for a
    // name holding TAB, CR, LF or NUL (logged at level 3); otherwise destination is the user's,
    // made (kNew) or found (kUpdated). On refusal destination is left as it was.
    QString makeIfNotDefined(const QString& name, std::shared_ptr<TQdestination>& destination,
                             const QString& platform, const QString& version, const QString& flags,
                             double time);
    // Merges one sighting of a user at address (stored even when empty).
    void addTCPIP(const QString& name, const QString& address, bool available,
                  const QString& platform, const QString& version, const QString& flags,
                  bool touch) override;
    // The same with the packet's fields, touching.
    virtual void addTCPIP(const helloPacket& hello, const QString& address, bool available);
    bool isHeldElsewhere(const QString& name, const QString& address) const override;

    // --- availability --------------------------------------------------------------------------
    // Clears the flag and saves; observers hear only when the user was available.
    void setUnavailable(const QString& name) override;
    // The directory file at once (the store's save).
    bool save() override;
    // A sighting that changed no user's record leaves nothing to save, so it writes nothing; a
    // save still due when the directory goes is done then.
    void saveSoon() override;
    // The directory file, the deleted names and the notes all append through the commit.
    void setCommit(std::shared_ptr<groupCommit> commit) override;
    // Everybody unavailable, then one refresh of the whole table. Not saved.
    void reset();
    void touch(const QString& name);
    // Adds the address of every unavailable user not yet held, valued by the count before it.
    void getRecentIPList(Dictionary& addresses) const;
    // Appends every available destination (the objects), in directory order.
    void getAvailableList(list& destinations) const;
    list getAllNamesAsList(const QString& except) const;
    bool noServerOnList() const;

    // --- observers -----------------------------------------------------------------------------
    // Not owned: an observer keeps the Registration of the scoped form, or unregisters itself
    // before it goes. Registering twice hears twice.
    void registerDestinationStatusClient(TQdestinationStatusClient* client);
    // As registerDestinationStatusClient; that one registration lasts until the result goes.
    [[nodiscard]] Registration
    registerDestinationStatusClientScoped(TQdestinationStatusClient* client);
    void unregisterDestinationStatusClient(TQdestinationStatusClient* client);
    void notifyStatusClients(const QString& name);
    void refreshStatusClients(const QString& name);
    // Every observer hears that name's roster data changed (destinationDataChanged).
    void dataChangedStatusClients(const QString& name);

    // --- deletion, renaming, servers -----------------------------------------------------------
    // Removes the user (held or not, the deletion time is recorded and the note dropped).
    void deleteKey(const QString& name, double time, bool refresh);
    // The old name is remembered for the run (renamedTo), so the renamed user's program, which
    // speaks under the old name until the rename reaches it, is taken for the renamed user.
    void changeName(const QString& oldName, const QString& newName, double time);
    // The name a user renamed here during this run now has; "" when name was not renamed, or
    // somebody else has taken it since.
    QString renamedTo(const QString& name) const;
    void clearList();
    // Empties every other user's via-server "s" that names serverName, then saves.
    void clearListOfServer(const QString& serverName);

    // --- queries -------------------------------------------------------------------------------
    bool isAvailable(const QString& name) const;
    // Names with (without) the flag that pass the other tests, opposite to directory order. An
    // empty flag gives an empty list.
    list getFlagNamesList(const QString& flag, bool onlyAvailable, bool notOwn, bool onlySeenByMe,
                          const QString& except) const;
    list getNotFlagNamesList(const QString& flag, bool onlyAvailable, bool notOwn,
                             bool onlySeenByMe, const QString& except) const;
    // Appends available users without flag (any flags when it is empty) other than except.
    void getAvailableNamesList(list& names, const QString& except, const QString& flag,
                               bool notOwn) const;
    // Appends every name in display order: ascending, or by last name ("Ann Smith" as
    // "Smith%Ann"; names with a comma or without a space as written). Letter case is ignored
    // first and decides only between otherwise equal keys.
    void getSortedDestinationList(QStringList& names, bool byLastName, bool notOwn) const;

    // --- name lists ----------------------------------------------------------------------------
    // The directory as the text of a name-list set: each user's pair (the name, CR LF and the
    // record as a typed line), line-escaped, in directory order. A pair that would take the set
    // beyond lineLimit bytes once it is line-escaped again into a message line is left out and
    // counted in leftOut. The pairs of users that did not change since the last call are copied
    // from the text that call made, so a call costs what the text costs and one serialization per
    // changed user; one with nothing changed gives the same text again.
    QString encodedNameList(qint64 lineLimit, qsizetype& leftOut);
    // Calls fn on every user's record in directory order, read only: nothing is handed out for
    // change, so the walk costs the next save and name list nothing.
    template <class Fn>
    void forEachUser(Fn&& fn) const {
        forEachDestination([&fn](const TQdestination& d) { fn(d); });
    }

    // --- data changes --------------------------------------------------------------------------
    // Sets key (and "+d" when date is not empty), tells the observers of that user's change and
    // saves.
    void changeData(const QString& name, const QString& key, const QString& value,
                    const QString& date);
    void changeDataNoRefreshSave(const QString& name, const QString& key, const QString& value,
                                 const QString& date);
    void changePrivateData(const QString& name, const QString& key, const QString& value);
    void addPrivateKey(const QString& key) { m_privateKeys.append(key); }
    // A copy without the private keys; null for an unknown name.
    std::shared_ptr<TQdestination> getPublicDest(const QString& name) const;
    std::shared_ptr<aHash> getPublicList() const;
    bool isMyClient(const QString& name) const;
    // Users this node has seen that are no servers, mapped to their destinations (not copies).
    std::shared_ptr<aHash> getMyClientsDestHash() const;

    // Whether two dotted addresses agree in every bit of the machine's subnet mask (see
    // subnetStuff); false when the machine has no IPv4 address.
    bool areAddressesOnSameSubnet(const QString& first, const QString& second) const;
    // Replaces the Qt view of the interfaces (tests).
    void setNetworkInformation(std::shared_ptr<const networkInformation> information);

    CoreDeletedNames& deletedNames() { return m_deletedNames; }
    corePrivateNotes& privateNotes() { return m_privateNotes; }

protected:
    // Pairs read from the file: a value that is no destination (the deletion marker among
    // them) removes the name; a name that could not have entered is left out and logged.
    void takeLoadedPair(const QString& key, const Variant& value) override;
    // A removed user is written as the empty text, which no record is.
    Variant deletionMarker() const override { return Variant(QString()); }

private:
    // The destination held under name, read without counting as handed out.
    std::shared_ptr<TQdestination> held(const QString& name) const {
        return theHash().value(name).objectAs<TQdestination>();
    }
    QString mergeGate(const QString& name, std::shared_ptr<TQdestination>& destination,
                      const QString& platform, const QString& version, const QString& flags,
                      double time);
    void mergeSighting(const QString& name, const QString& address, bool available,
                       const QString& platform, const QString& version, const QString& flags,
                       bool touch);
    void applySighting(const QString& name, const QString& address, bool available,
                       const QString& platform, const QString& version, const QString& flags,
                       bool touch);
    void removeUser(const QString& name, double time);
    void renameViaServer(const QString& oldName, const QString& newName);
    // The name a sighting of name at address stands for: the renamed user's, when name is his
    // old one and he is known at that address; name itself otherwise.
    QString sightedName(const QString& name, const QString& address) const;
    list namesByFlag(const QString& flag, bool withFlag, bool onlyAvailable, bool notOwn,
                     bool onlySeenByMe, const QString& except) const;
    bool setDataOf(const QString& name, const QString& key, const QString& value,
                   const QString& date);
    bool isOwn(const TQdestination& destination) const;
    double now() const { return double(m_clock.utcSeconds()); }
    // The user's record changes now, or may change in the caller's hands: the name list's bytes
    // of it are stale.
    void listChanging(const TQdestination& destination) const {
        destination.listedAt = -1;
        ++m_listChanges;
    }
    void listChanging(const Variant& value) const;

    template <class Fn>
    void forEachClient(Fn&& fn);
    // Calls fn on every destination in directory order; the count is read afresh at each step,
    // so a walk never reads past the end of a table that shrank meanwhile.
    template <class Fn>
    void forEachDestination(Fn&& fn) const {
        for (qsizetype i = 0; i < theHash().count(); ++i) {
            if (const auto destination = theHash().valueAt(i).objectAs<TQdestination>()) {
                fn(*destination);
            }
        }
    }

    const TQnodeServices* m_node;
    const Clock& m_clock;
    CoreDeletedNames m_deletedNames;
    corePrivateNotes m_privateNotes;
    std::vector<TQdestinationStatusClient*> m_clients;
    RegistryLiveness m_liveness;
    QStringList m_privateKeys;
    std::shared_ptr<const networkInformation> m_networkInformation;
    bool m_unsavedSightings = false;
    QTimer m_saveTimer;
    QHash<QString, QString> m_renamedTo; // folded old name -> new name
    // The last encoded name list (UTF-8), the change count it was made at and what it left out.
    QByteArray m_listText;
    mutable quint64 m_listChanges = 1;
    quint64 m_listMadeAt = 0;
    qint64 m_listLimit = -1;
    qsizetype m_listLeftOut = 0;
};

} // namespace pax
