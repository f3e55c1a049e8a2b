#pragma once

#include "core/Dictionary.h"
#include "core/Timer.h"
#include "messenger/TQmessenger.h"

#include <functional>
#include <memory>
#include <optional>

namespace pax {

class TQdestination;
class TQdestinationList;
class TQroutingTable;
class aHash;
class hash;
class preferences;
class list;
class randomGetter;
class serverSettingsPushTimer;

// The engine with relaying through peers that volunteer as servers (node flag "s") and with
// control mail. A new message goes to each destination directly or through a server, with the
// forward map ("forward", "hopCount") telling each server whom to pass it on to; a received
// message that names this node in its map is passed on, control mail is handled at once and
// never stored. The random source must outlive the messenger.
class TQmessengerServer : public TQmessenger {
public:
    ~TQmessengerServer() override;

    // --- forwarding keys -----------------------------------------------------------------------
    bool amServer() const;
    // The forward map of a message, server name to ";"-joined destinations; nullopt without
    // "forward". A piece without ":" is skipped; a server named twice keeps its later entry.
    virtual std::optional<Dictionary> getForwarding(const TQmessage& message);
    // One server's ";"-joined destinations; "" when there is no such entry or message. The map
    // of the last message asked for is kept while the message store is unchanged, since every
    // delivery reply of a message asks again.
    virtual QString getForwarding(const QString& messageID, const QString& serverName);
    virtual QString getForwarding(const TQmessage& message, const QString& serverName);
    virtual QString getForwarding(const Dictionary& forwardMap, const QString& serverName);
    // Writes "forward" and "hopCount" (0 the first time, one more after); an empty map nothing.
    virtual void setMessageForwarding(TQmessage& message, const Dictionary& forwardMap);
    // "hopCount" as a hop count: absent, negative or unreadable reads as 0.
    static qint32 hopCountOf(const TQmessage& message);

    // --- next hops -----------------------------------------------------------------------------
    // The names to send to; forwardMap becomes server -> ";"-joined destinations, or nullopt
    // when nothing is relayed.
    virtual QStringList shouldForward(const TQmessage& message, const QStringList& recipients,
                                      std::optional<Dictionary>& forwardMap);
    // Appends destination to serverName's list in a map under construction (values are lists).
    virtual void pushForForwarding(const QString& destination, const QString& serverName,
                                   Dictionary& forwardMap);

    // --- queueing ------------------------------------------------------------------------------
    using TQmessenger::queueNewMessage;
    void queueNewMessage(TQmessage& message, const QStringList& recipients,
                         TQtransferProgress* progress, qint32 folderAfterSend) override;
    // Refuses, through returnMessageToSender, a message whose "hopCount" is above maxHopCount.
    void queueNewMessageDoSend(TQenvelopeDelivery& record, TQmessage& message,
                               const QStringList& nextHops, TQtransferProgress* progress) override;

    // --- control mail --------------------------------------------------------------------------
    // A key ending in "+" travels as true; any other value is a hash, serialized and escaped
    // into the mail, or a text that is a set already so made (else it throws).
    virtual void sendControlMailSettings(const Dictionary& settings, const QStringList& recipients,
                                         const QString& requestID, bool admin);
    virtual void sendControlMailReqSettings(const QString& sets, const QStringList& recipients,
                                            const QString& requestID);
    virtual void sendControlMailDeleteName(const QString& name, const QStringList& recipients);
    virtual void sendControlMailChangeName(const QString& oldName, const QString& newName,
                                           const QStringList& recipients);
    // One "delName" per name, each to every known user but that name.
    virtual void sendControlMailToAllDeleteName(const QStringList& names);
    QString createEnvelopeSubject(TQmessage& message) override;
    // The control-mail id made now: the tick count, or the next number not yet used.
    QString nextControlMailID();

    // --- renames -------------------------------------------------------------------------------
    // Carries a rename out here: the directory entry (and the node's own name and identity when
    // it is the local user's), a routing table's single server with "routing", the name-based
    // settings, the Bonjour registration. Date 0 is now. A rename naming a name that is not
    // usable (isUsableName) is ignored with a level-3 line.
    virtual void handleNameChange(const QString& oldName, const QString& newName, double date);
    // The hook for settings that hold user names; this version does nothing.
    virtual void changeNameBasedSettings(const QString& oldName, const QString& newName);

    // Hook filled by the roster layer; this version does nothing.
    virtual void handleControlMailUpdateStatus(TQmessage& message);
    // Puts the sets the request names into answer: only the name list ("VKnameList", with
    // "VKnameList+" when asked to merge); a request for "VKprefs" or "VKnet" is logged at level 3.
    virtual void handleControlMailSettingsRequest(const QString& sets, Dictionary& answer);
    // Decodes "VKprefs", "VKnet" and "VKnameList" of the mail into sets (name -> aHash).
    virtual void handleControlMailCreateSettingsHandlers(TQmessage& message, Dictionary& sets);
    // Applies the decoded sets in the order main settings, network settings, name list. A
    // network set never changes "routing", "listenPort" or "server", and changes "netPass" and
    // "useEncryption" only when receivedEncrypted.
    virtual void handleControlMailRunSettingsHandlers(TQmessage& message, Dictionary& sets);

    // --- name lists and settings sets ------------------------------------------------------------
    // Pushes the whole directory to the available users now, or, within 3600 ticks of the last
    // push, arms the deferred push; leaveOutServers also leaves out the users with the flag "s".
    virtual void sendEntireNameList(bool leaveOutServers, const QString& nameLeftOut);
    // One user's entry, to merge, to every available user; a name not in the directory sends
    // nothing.
    virtual void sendNameListByName(const QString& name);
    // A scan pass starts: amScanning is set until it ends.
    void TQnetworkScannerScanning() override;
    // After the engine's step, asks the other available servers for their lists to merge and,
    // on a server, pushes the whole directory; amScanning is cleared last, whatever failed.
    void TQnetworkScannerFinished() override;
    // Applies a received name list: merged with "VKnameList+" in the message, else replacing (the
    // own entry stays as it was). Entries whose name cannot be used or whose value is no record
    // of that user are skipped, and new users only while the directory holds fewer than
    // kMaxListedUsers; both are logged at level 3.
    virtual void handleControlMailNameListSettings(TQmessage& message, aHash& nameList);
    // Tells the recipients to empty their directories.
    virtual void sendNullNameListToReplace(const QStringList& recipients, const QString& requestID);
    // How many merging lists received since the last call held all this node knows (none of
    // its users missing or listed behind it): lists that make a push of its own redundant. The
    // count starts again from 0.
    qint32 takeListsLikeOurs();
    // The directory as the set of a name list, serialized and escaped as it travels, fitting the
    // line a peer's receive connection takes (nameListLineLimit): all of it when it fits;
    // otherwise, logged at level 3, the entries that fit for a merging list, and nil for a
    // replacing one, which would delete the rest. The directory keeps the text between calls,
    // so only the users changed since the last call are serialized again.
    Variant nameListToSend(bool merging);
    // The administration window's section sender; this version sends nothing.
    virtual void sendSettings(const QString& section, bool addAllowed, bool addChosen,
                              const QStringList& recipients);

    // --- destination status and requeuing --------------------------------------------------------
    // A server other than the local user coming or going requeues every undelivered message
    // (going first marks its dependants unavailable, with one whole refresh); anybody else coming
    // on-line gets his pending mail; a server node not scanning then pushes its name list. A
    // failure ends only this handling (level 3): the report comes from a peer's doing.
    void destinationStatusChanged(const QString& name, const QString& status) override;
    // A named user that is an available server is asked for his list to merge; a server node not
    // scanning nor renaming pushes its list to everybody else. The empty name does nothing.
    void destinationStatusRefresh(TQdestinationList& directory, const QString& name) override;
    // Clears the available flag of every user learned through serverName; nothing is saved and
    // nobody is told, the caller refreshes the observers once.
    virtual void setServerDestStatusOff(const QString& serverName);
    // The pending recipients, taken out of any server hops, routed anew; when the hops changed,
    // the record (hops pending, dropped names gone) and the message (new forward keys) are stored.
    QStringList getDestinationsForRequeuing(TQmessage& message,
                                            TQenvelopeDelivery& record) override;
    // Requeues the message; a refusing recipient still waits out its back-off.
    void handleRequeuing(const QString& messageID, const QString& error, TQmessage& message,
                         TQenvelopeDelivery& record) override;

    // --- receipt -------------------------------------------------------------------------------
    // Notes for the handling of this message whether it came encrypted (receivedEncrypted).
    TQreceiverReply TQreceiverClientReceiveMessage(TQmessage& message, const QString& type,
                                                   bool isLocal, bool encrypted) override;
    void markEnvelopeAsDelivered(TQenvelopeDelivery& record, const QString& name) override;
    double getReturnAfterDelta(TQmessage& message) override;

    // Whether a name from a peer can stand in forward maps, name lists and ";"-joined lists: not
    // empty, no ":", "/", ";" and no control character.
    static bool isUsableName(const QString& name);
    // text with its first placeholder ("$1" …) replaced by value.
    static QString replaceFirst(QString text, const QString& placeholder, const QString& value);

    // The application's main settings ("VKprefs") and network settings ("VKnetworking"), which
    // received settings sets and renames change; null until set. They must outlive the messenger.
    void setSettingsStores(preferences* mainSettings, preferences* networkSettings) {
        m_mainSettings = mainSettings;
        m_networkSettings = networkSettings;
    }
    preferences* mainSettings() const { return m_mainSettings; }
    preferences* networkSettings() const { return m_networkSettings; }

    // The settings sets of a name list: the list itself, and the flag that has it merged.
    static inline const QString kNameListSet = QStringLiteral("VKnameList");
    static inline const QString kMergeNameList = QStringLiteral("VKnameList+");
    // A received list adds users only while the directory holds fewer.
    static constexpr qsizetype kMaxListedUsers = 10000;
    // The longest message line a peer's receive connection takes (TQbodyLimits::maxLine).
    static qsizetype peerLineLimit();
    // What nameListToSend fits a list into, CR LF included; peerLineLimit unless a test lowers it.
    qsizetype nameListLineLimit = peerLineLimit();

    bool deleteServerMailAfterDelivery = false;
    bool directToServer = false;
    qint32 maxHopCount = 5;
    bool amScanning = false;
    // The deferred push of the whole directory, made with the messenger's timer drivers.
    const std::unique_ptr<serverSettingsPushTimer> myServerSettingsPushTimer;
    // Made by the application from the network setting "routing"; null when there is none.
    std::shared_ptr<TQroutingTable> routingTable;

protected:
    friend class TQmessenger;
    // timers makes the drivers of the messenger's timers; empty: the event loop's.
    TQmessengerServer(const QString& dataFolder, TQnode& node, TQmessengerClient* client,
                      randomGetter& random, const timerDriverFactory& timers = {},
                      bool rebuild = false, const QString& rebuildFolder = QString(),
                      windowRebuild* rebuildNotice = nullptr);

    qint32 getFolderAfterSendingServerMail(const TQmessage& message);
    // Returned mail loses its forwarding keys, so the hop limit does not refuse it again.
    QString returnMessageResetKeys(TQmessage& message, TQenvelopeDelivery* record,
                                   const QString& reason) override;
    // Relayed, handled as control mail, or stored; a failure ends only this handling, and
    // refuses a message that was to be stored or passed on (control mail is answered as handled,
    // the failure logged at level 3).
    QString deliverMessage(TQmessage& message, bool isLocal) override;
    // Passes the message on to the users of onwardText that it was not passed on to yet.
    virtual QString relayMessage(TQmessage& message, const QString& onwardText);
    // A message that names this node in its forward map comes for passing on: a repeat once it
    // was passed on to every user its entry names. Any other comes for delivery here.
    bool isRepeat(const TQmessage& message, const QString& receiptKey) override;
    virtual bool handleMessageTypes(TQmessage& message, const QString& type, QString& result);
    virtual QString handleControlMail(TQmessage& message, const QString& kind);
    // The steps of a name-list merge, for the roster layer to take over. A listed user is first
    // checked: a refusal text leaves him out of the merge (the entry may be brought into shape).
    virtual QString listedEntryRefusal(TQdestination& incoming);
    virtual void handleControlMailNameListSettingsNewDest(const QString& name, TQdestination& entry,
                                                          const TQdestination& incoming,
                                                          const QString& sender,
                                                          bool senderIsServer);
    virtual void handleControlMailNameListSettingsUpdateDest(const QString& name,
                                                             TQdestination& entry,
                                                             const TQdestination& incoming,
                                                             const QString& sender,
                                                             bool senderIsServer, bool& changed);
    // Whether a list's entry lags behind this node's record of the user (own: the local user),
    // so that a list of ours would tell its sender more: here, the list has him off-line where
    // this node saw him on-line more than 30 s after the sender did.
    virtual bool listedEntryIsBehind(const TQdestination& mine, const TQdestination& listed,
                                     bool own) const;
    // changedUser, when not empty: the change touched that one user's roster data only, so the
    // observers hear of him alone rather than refreshing the whole table.
    virtual void handleControlMailNameListSettingsCleanup(bool changed, const QString& sender,
                                                          bool senderIsServer, bool replaced,
                                                          const QString& changedUser = QString());
    // Whether a list's word on a user's availability is believed: the sender saw him directly
    // more than 30 s after this node did, or, on a client, a server knows him only second-hand.
    bool isFresherSighting(const TQdestination& entry, const TQdestination& incoming,
                           bool senderIsServer) const;
    // Takes the listed availability when it differs: known second-hand from then on (no address,
    // no sighting of our own), reached through the sender unless he is the user; logged. Answers
    // whether it changed.
    bool takeListedAvailability(const QString& name, TQdestination& entry,
                                const TQdestination& incoming, const QString& sender);
    // Decodes the named sets the message holds into sets (name -> aHash).
    virtual void makeSettingsHandlerHashes(Dictionary& sets, TQmessage& message,
                                           const QStringList& names);
    // Drops, with a level-3 line, the names that cannot be used.
    QStringList usableNames(const QStringList& names, const QString& what);

    // True only while a message is handled that came over a connection encrypted with this
    // node's own crypter, that is by a peer that holds the local pass phrase.
    bool receivedEncrypted() const { return m_receivedEncrypted; }

    double lastSettingsSent = 0;
    randomGetter& random() { return m_random; }
    const timerDriverFactory& timerDrivers() const { return m_timers; }

private:
    struct NameListTally;
    bool holdsAllWeKnow(const TQdestinationList& directory, const aHash& nameList) const;
    qint32 m_listsLikeOurs = 0;
    void replaceDirectory(TQdestinationList& directory, const aHash& nameList,
                          NameListTally& tally);
    bool mergeNameList(TQdestinationList& directory, const aHash& nameList, const QString& sender,
                       bool senderIsServer, NameListTally& tally);
    // Version, platform and flags of a user whose availability a list changed.
    void takeOverNodeDetails(const QString& name, TQdestination& entry,
                             const TQdestination& incoming);
    void sendControlMail(const Dictionary& keys, const QStringList& recipients);
    QString pickServer(const list& candidates);
    QStringList finishForwardMap(Dictionary& forwardMap, QStringList nextHops);
    QStringList pendingFinalRecipients(TQmessage& message, const TQenvelopeDelivery& record);
    void recordNextHops(TQmessage& message, TQenvelopeDelivery& record,
                        const QStringList& nextHops);
    std::shared_ptr<TQenvelopeDelivery> heldRecord(TQenvelopeDelivery& record);

    randomGetter& m_random;
    timerDriverFactory m_timers;
    preferences* m_mainSettings = nullptr;
    preferences* m_networkSettings = nullptr;
    qint64 m_lastControlID = -1;
    bool m_receivedEncrypted = false;
    struct ForwardingRead {
        QString messageID;
        quint64 storeStamp = 0; // the message store's stamp when it was read; 0: nothing read
        std::optional<Dictionary> forwardMap;
    };
    ForwardingRead m_lastForwarding;
};

} // namespace pax
