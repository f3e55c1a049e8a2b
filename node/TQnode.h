#pragma once

#include "net/TQnodeServices.h"
#include "node/TQnodeParameters.h"

#include <QByteArray>
#include <QHash>
#include <QStringList>

#include <memory>

namespace pax {

class TQattacher;
class TQdestinationList;
class discoveryPings;
class groupCommit;
class TQfreshMessages;
class TQnodeContext;
class TQreceiverClient;
class TQsendConn;
class TQsendSlots;
class TQsenderClient;
class TQtransferProgress;

// The local peer: its identity and flags, the directory of known users, the send queue, the
// receivers of received messages by type and the crypter. It answers "ping", "bye" and "delname"
// itself and hands every other type to the receiver registered for it. The directory's saves
// append through the node's commit, synced once at the end of the loop turn; a "+" to a message
// whose handling saved goes out only after that sync, an error reply instead when it failed.
// The client and the context must outlive the node; receivers and sender clients are held
// weakly.
class TQnode : public TQnodeServices {
public:
    // A "delname" may be dated at most this far ahead of the node's clock.
    static constexpr qint64 maxDeletionLeadSeconds = 300;

    // Loads the directory file, or creates it, with the own entry (available at 127.0.0.1).
    TQnode(const TQnodeParameters& params, TQnodeClient* client, TQnodeContext& context);
    ~TQnode() override;
    TQnode(const TQnode&) = delete;
    TQnode& operator=(const TQnode&) = delete;

    // Copies the identity, port, sending choices and attachments folder; later changes of params
    // do not reach the node.
    void setParams(const TQnodeParameters& params);
    // The port peers are told to use from now on; listening follows the listening side's.
    void setPort(qint32 port) { m_port = port; }
    // Aborts every queued send, drops the directory and syncs what it appended; the node is not
    // used afterwards.
    void close();
    // A second receiver for a type replaces the first; "ping", "bye" and "delname" never reach one.
    void registerReceiverClient(std::weak_ptr<TQreceiverClient> client, const QString& type);

    void myFlagsSet(const QString& flag);
    void myFlagsClear(const QString& flag);
    // Renames a user; renaming the own user also renames the node and its identity store. Nothing
    // after close.
    void doChangeName(const QString& oldName, const QString& newName, double time);
    // True while doChangeName runs, so that observers can tell the rename's refreshes apart.
    bool changingName() const { return m_changingName; }
    // Deletes a user and records the time (at most maxDeletionLeadSeconds ahead); false, with
    // nothing done, for the own name, a name that is not plain, or after close.
    bool doDeleteName(const QString& name, double time);

    // The incoming side of the encryption handshake (TQencryptionHeader::getCrypter).
    qsizetype getCrypter(const QByteArray& buffer, std::shared_ptr<TQencryption>& crypter,
                         QString& error);
    // Whether the dotted address agrees with the machine's own in every bit of its subnet mask.
    bool isAddressInMySubnet(const QString& address) const;

    // --- sending -------------------------------------------------------------------------------
    // One send connection per name that is held and available; the own name without
    // realSendToSelf goes to the receiver at once. Returns the names that got no connection and
    // were not delivered locally; nobody else hears of them.
    QStringList sendMessage(TQmessage& message, const QStringList& names,
                            TQtransferProgress* progress, std::weak_ptr<TQsenderClient> client);
    // names joined by ";", without progress or sender client.
    QStringList sendMessage(TQmessage& message, const QString& names);
    // Pings the address on the node port; returns the connection's label. The reply records the
    // peer in the directory.
    QString sendPing(const QString& address, qint32 batchID);
    // A ping (batch 0) that a peer's announcement asks for: none while the address has one in
    // flight or had one a moment ago ("" then), so forged announcements cost little.
    QString sendDiscoveryPing(const QString& address);
    // "bye" to every available user but the own one; with skipOwnSubnet not to those in the own
    // subnet, which hear the UDP "bye".
    void sendGoodBye(bool skipOwnSubnet);
    // "delname" for name to every available user but the own one.
    void sendDeleteName(const QString& name);
    // The names, joined by ";", whose entry's platform starts with platform's first 3 letters.
    QString getPlatformDests(const QString& platform, const QStringList& names) const;
    // The engine message "msg" with "id" and "text", and the attacher's bundle when it has files.
    std::shared_ptr<TQmessage> makeIDMessage(const QString& id, const QStringList& names,
                                             const QString& text, TQattacher* attacher);
    qsizetype batchCount(qint32 batchID) const;
    // Aborts the queued connections of the batch, or all of them for 0.
    void clearSendQueue(qint32 batchID);
    // The first queued connection, in queue order, that carries the message id; null when none.
    std::shared_ptr<TQsendConn> isMessageInSendQueue(const QString& msgID) const;
    void abortMessageSend(const QString& msgID);
    // The sends of msgID that still wait for a slot leave the queue unreported; answers their
    // recipients.
    QStringList withdrawWaitingSends(const QString& msgID);
    // Sockets process their events on the event loop; nothing to do.
    void pollSendQueue() {}

    // --- TQnodeServices ------------------------------------------------------------------------
    QString myname() const override { return m_myname; }
    QString version() const override { return m_version; }
    QString myFlags() const override { return m_myFlags; }
    qint32 port() const override { return m_port; }
    QString attachmentsFolder() const override { return m_attachmentsFolder; }
    // The application's (TQnodeContext::files).
    std::shared_ptr<Files> files() const override;
    std::shared_ptr<TQencryption> crypter() const override { return m_crypter; }
    void setCrypter(std::shared_ptr<TQencryption> crypter) override;
    TQnodeClient* nodeClient() const override { return m_nodeClient; }
    std::shared_ptr<TQconnQueue> sendQ() const override { return m_sendQ; }
    TQsendSlots& sendSlots() const override { return *m_sendSlots; }
    TQfreshMessages& freshMessages() const override { return *m_freshMessages; }
    TQdirectory* destinations() const override;
    // A refusal ("no type!", a sender name that is not plain, "unknown message type") deletes
    // the message's bundle; a failure of a receiver is answered with an error reply.
    void handleMessage(TQreceiveConn& connection,
                       const std::shared_ptr<TQmessage>& message) override;
    const Clock& clock() const override;

    // The directory as a directory of users; null after close.
    TQdestinationList* destinationList() const { return m_destinations.get(); }
    // The commit of the directory's appends (and of other stores given it).
    groupCommit& commit() const { return *m_commit; }
    bool realSendToSelf() const { return m_realSendToSelf; }
    bool useCompression() const { return m_useCompression; }

private:
    void createDirectory(const TQnodeParameters& params);
    void copyFlagsToOwnEntry();
    void dispatch(TQreceiveConn& connection, TQmessage& message, const QString& type,
                  const QString& from);
    void refuse(TQreceiveConn& connection, TQmessage& message, const QString& error);
    // The "+" with result once the commit has synced what the handling appended; an error reply
    // when it could not.
    void replyAfterCommit(TQreceiveConn& connection, const QString& result);
    std::shared_ptr<TQreceiverClient> receiverFor(const QString& type) const;
    void deliverLocally(TQmessage& message, const std::weak_ptr<TQsenderClient>& client);
    // One connection per available user but the own one, for which include is true.
    template <class Include>
    void sendToAvailable(TQmessage& message, Include&& include);
    std::vector<std::shared_ptr<TQsendConn>> queuedSends() const;
    std::shared_ptr<TQsendConn> makePing(const QString& address, qint32 batchID);

    TQnodeContext& m_context;
    std::shared_ptr<TQconnQueue> m_sendQ;
    std::unique_ptr<TQsendSlots> m_sendSlots;
    std::unique_ptr<TQfreshMessages> m_freshMessages;
    std::unique_ptr<discoveryPings> m_discoveryPings;
    std::shared_ptr<groupCommit> m_commit; // shared with the stores that append through it
    std::unique_ptr<TQdestinationList> m_destinations;
    std::shared_ptr<TQencryption> m_crypter;
    QString m_attachmentsFolder;
    QString m_myname;
    qint32 m_port = 0;
    bool m_realSendToSelf = false;
    bool m_useCompression = true;
    QString m_version;
    QHash<QString, std::weak_ptr<TQreceiverClient>> m_receiveClients; // by folded type
    TQnodeClient* m_nodeClient;
    QString m_myFlags;
    bool m_changingName = false;
};

} // namespace pax
