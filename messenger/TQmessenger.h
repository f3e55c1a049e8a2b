#pragma once

#include "core/Variant.h"
#include "core/serializableFactory.h"
#include "messenger/TQexpirationQueueClient.h"
#include "messenger/TQreceiptMemory.h"
#include "messenger/TQrefusalBackoff.h"
#include "messenger/TQrevivalPings.h"
#include "messenger/TQscanSources.h"
#include "net/TQreceiverClient.h"
#include "net/TQsenderClient.h"
#include "node/TQdestinationStatusClient.h"
#include "node/TQnetworkScannerClient.h"

#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <memory>

namespace pax {

class Clock;
class Dictionary;
class TQattacher;
class TQenvelope;
class TQenvelopeDelivery;
class TQenvelopeIterator;
class TQexpirationQueue;
class TQmessage;
class TQmessengerClient;
class TQnetworkScanner;
class TQnode;
class TQtransferProgress;
class VKfHash;
class windowRebuild;
class fHash;
class storedHash;

// The store-and-forward engine on the local node: every message it sends or receives is kept in
// the message store and summarised in the envelope store ("messages" and "envelopes" of its data
// folder, messenger/FORMATS.md), outgoing ones with a delivery record per recipient. It hands
// sends to the node, applies their results, sends pending mail again, returns or drops mail whose
// delivery period ended and tells its client of every change. Every operation is virtual for the
// relaying layer. Made through create(), which registers it with the node once it is shared; the
// node must outlive it, the client may be null and must outlive it otherwise.
class TQmessenger : public TQsenderClient,
                    public TQreceiverClient,
                    public TQdestinationStatusClient,
                    public serializableFactory,
                    public TQexpirationQueueClient,
                    public TQnetworkScannerClient,
                    public std::enable_shared_from_this<TQmessenger> {
public:
    // folderAfterSend 0: deleted once nobody is pending.
    static constexpr double kReturnAfterDelta = 259200;
    // The error a received message that could not be stored is refused with.
    static inline const QString kUnableToStore = QStringLiteral("unable to store message");

    // Builds a messenger of class M (a TQmessenger) and starts it: registers it with the node
    // and resumes the undelivered outgoing mail (nothing is sent).
    template <class M = TQmessenger, class... Args>
    static std::shared_ptr<M> create(Args&&... args) {
        std::shared_ptr<M> made(new M(std::forward<Args>(args)...));
        made->start();
        return made;
    }
    ~TQmessenger() override;
    TQmessenger(const TQmessenger&) = delete;
    TQmessenger& operator=(const TQmessenger&) = delete;

    // --- core ----------------------------------------------------------------------------------
    // "TQen" an empty envelope, "TQed" an empty delivery record, anything else null.
    std::shared_ptr<Serializable> serializableFactoryNew(const QString& typeTag) override;
    virtual TQenvelopeIterator iterateEnvelopes();
    // The base keeps every message.
    virtual bool keepMessage(const QString& messageID);
    virtual void handleRequeuing(const QString& messageID, const QString& error, TQmessage& message,
                                 TQenvelopeDelivery& record);
    // Writes text at level with no source; peer texts in it must be escaped by the caller.
    virtual void makeLogEntry(const QString& text, qint32 level);
    // One of the message templates ("templateQueued" …), "$1" replaced by name.
    virtual void makeLogEntry(const QString& templateKey, const QString& name, qint32 level,
                              bool flag);

    // --- sending -------------------------------------------------------------------------------
    // Builds a message of kind "msg" from the node and queues it. An id already used in either
    // store gets a suffix. The attacher and progress may be null.
    virtual void send(const QString& id, const QString& text, const QStringList& destinations,
                      TQtransferProgress* progress, TQattacher* attacher, const Dictionary* extras,
                      qint32 folderAfterSend);
    // send on the next turn of the event loop (a TQsenderThread); the attacher must live until
    // then. A run after the node dropped its directory sounds systemBeep and sends nothing.
    virtual void sendAsync(const QString& id, const QString& text, const QStringList& destinations,
                           TQtransferProgress* progress, std::shared_ptr<TQattacher> attacher,
                           std::shared_ptr<Dictionary> extras, qint32 folderAfterSend);
    virtual void queueNewMessage(TQmessage& message, const QStringList& destinations,
                                 TQtransferProgress* progress, qint32 folderAfterSend);
    virtual void queueNewMessage(std::shared_ptr<TQenvelopeDelivery> record, TQmessage& message,
                                 const QStringList& destinations, TQtransferProgress* progress);
    // Stores the message with its record (storeMessage); false when it could not be stored, and
    // then it is not sent.
    virtual bool queueNewMessageDoStore(const std::shared_ptr<TQenvelopeDelivery>& record,
                                        TQmessage& message);
    virtual void queueNewMessageDoSend(TQenvelopeDelivery& record, TQmessage& message,
                                       const QStringList& destinations,
                                       TQtransferProgress* progress);
    // Hands the available destinations to the node in one call, marked in progress; a name the
    // node opened no connection for, or one waiting out a refusal, stays pending.
    virtual void sendMessage(TQmessage& message, TQenvelopeDelivery& record,
                             const QStringList& destinations, TQtransferProgress* progress);
    // Aborts every connection of the message; nothing is requeued and the expiry entry stays.
    virtual void abortMessageSend(const QString& messageID);

    // --- delivery results ----------------------------------------------------------------------
    void TQsenderClientFinished(TQsendConn* connection, const QString& messageID,
                                const QString& destinationName, const QString& error) override;
    void TQsenderClientStarting(TQsendConn& connection, const QString& messageID,
                                const QString& destinationName) override;
    // While every send is aborted at once, nothing is sent again (the mail waits in the store)
    // and nobody's delivery is looked for.
    void TQsenderClientAllAborting(bool aborting) override;
    virtual void markEnvelopeAsDelivered(TQenvelopeDelivery& record, const QString& name);
    // The user came on-line: every message pending for the name (not in progress, not held).
    virtual void queuePendingMessages(const QString& name);
    void queuePendingMessage(const std::shared_ptr<TQenvelopeDelivery>& record) override;
    virtual void reQueueMessage(TQmessage& message, TQenvelopeDelivery& record);
    virtual void reQueueMessages();
    virtual QStringList getDestinationsForRequeuing(TQmessage& message, TQenvelopeDelivery& record);
    // Sends again to the recipients whose refusal back-off has run out, and pings again the users
    // held unavailable whom peers list as available.
    void retryRefusedSends();
    // A peer listed the user as available while this node holds him unavailable at an address
    // of its own: he is pinged there again with back-off (TQrevivalPings).
    void noteListedAvailable(const QString& name);

    // --- receipt -------------------------------------------------------------------------------
    // Accepted once the message is on disk (stored, or queued to be passed on) or handled; a
    // message that could not be stored is refused with kUnableToStore and leaves nothing behind.
    // A copy of a message already received (same author, id and date) for the same role is
    // accepted and not kept again (isRepeat). The bundle of a message that nothing keeps is
    // deleted.
    TQreceiverReply TQreceiverClientReceiveMessage(TQmessage& message, const QString& type,
                                                   bool isLocal, bool encrypted) override;
    // An id that is taken, or not plain, becomes one from the microsecond clock ("idorig" keeps
    // the one it came with).
    virtual void ensureUniqueMessageID(TQmessage& message);
    virtual QString deliverMessage(TQmessage& message, bool isLocal);
    virtual QString createEnvelopeSubject(TQmessage& message);

    // --- return to sender ----------------------------------------------------------------------
    void returnMessageToSender(const QString& messageID, const QString& reason) override;
    virtual bool dontReturnMessage(TQmessage& message, QString& why);
    virtual bool canReturnThisMailType(const QString& type);
    virtual QString returnMessageResetKeys(TQmessage& message, TQenvelopeDelivery* record,
                                           const QString& reason);
    virtual double getReturnAfterDelta(TQmessage& message);

    // --- deletion, folders, status -------------------------------------------------------------
    virtual void deleteMessages(const QStringList& messageIDs, bool returnUndelivered,
                                const QString& reason);
    virtual void deleteMessage(const QString& messageID, bool returnUndelivered,
                               const QString& reason);
    // folder: reported to the client; negative tells nobody.
    virtual void deleteMessage_(const QString& messageID, qint32 folder);
    virtual void deleteMailOlderThan(qint32 hours, qint32 folder);
    virtual void deleteFolder(qint32 folder);
    virtual void setMessageStatus(const QString& messageID, const QString& status);

    // --- directory and scans --------------------------------------------------------------------
    // Logs the user coming on-line (status "1") or going off-line.
    void destinationStatusChanged(const QString& name, const QString& status) override;
    void destinationStatusRefresh(TQdestinationList& list, const QString& name) override;
    // "$1 came on-line" or "$1 went off-line" at loggingLevelUserStatus, the name escaped.
    virtual void logUserStatusChange(const QString& name, bool cameOnline);
    // Starts a scan with the settings of this moment; dropped, telling nobody, while one runs.
    virtual void scanNetwork();
    // Forgets the running scan, then tells the client.
    void TQnetworkScannerFinished() override;
    void TQnetworkScannerScanning() override;
    // The sources of later scans; they must outlive the messenger.
    void setScanSources(TQscanSources sources) { m_scanSources = std::move(sources); }
    // The running scan, null when none runs.
    const std::shared_ptr<TQnetworkScanner>& scanner() const { return m_scanner; }

    storedHash& envelopeStore() override { return *m_envelopes; }
    // Writes the delivery results held back (see saveRecordSoon) now.
    void writeRecords();
    VKfHash& messageStore() { return *m_messages; }
    TQexpirationQueue& expirationQueue() { return *m_expirationQueue; }
    TQnode& node() { return m_node; }
    TQmessengerClient* client() const { return m_client; }
    const TQrefusalBackoff& refusals() const { return m_refusals; }
    const TQrevivalPings& revivals() const { return m_revivals; }
    // The message as a value for a store that writes it at once and keeps no reference to it.
    static Variant storedValue(TQmessage& message);
    // Where the message of an unreadable envelope is put aside at start-up.
    QString rebuiltItemsFolder() const;
    // Repairs the stores in folder before they are opened (storeRebuild); uses nothing of the
    // messenger but the notice.
    virtual void rebuildFolder(const QString& folder);

    double returnAfterDelta = kReturnAfterDelta;
    qint32 loggingLevelMessages = 4;
    qint32 loggingLevelUserStatus = 5;
    // The system alert sound; the application sets it.
    std::function<void()> systemBeep;

protected:
    // Opens the stores in dataFolder ("messages", "envelopes"); with rebuild, rebuildFolder (the
    // folder holding the stores) is rebuilt first while the notice, which may be null, is shown.
    TQmessenger(const QString& dataFolder, TQnode& node, TQmessengerClient* client,
                bool rebuild = false, const QString& rebuildFolder = QString(),
                windowRebuild* rebuildNotice = nullptr);
    // Registers with the node and its directory, then resumes the undelivered outgoing mail.
    virtual void start();
    virtual void resumeEnvelope(const QString& key, const std::shared_ptr<TQenvelope>& envelope);
    // The message of an unreadable envelope goes to rebuiltItemsFolder; the envelope file goes.
    void setAsideUnreadable(const QString& key);
    const Clock& clock() const;
    // The delivery record under the id with the clock set; null when it is none.
    std::shared_ptr<TQenvelopeDelivery> recordOf(const QString& messageID) const;
    void finishIfDelivered(const QString& messageID,
                           const std::shared_ptr<TQenvelopeDelivery>& record);
    void noteRefusal(const QString& messageID, const QString& name, bool busy);
    void startRetries();
    // Whether the message is given up now: not while a recipient still pending is seen alive.
    bool holdsWhileSeenAlive(const QString& messageID);
    // The delivery results of one fan-out go to the record's file together: the record is
    // written kRecordWriteDelay after the first unwritten result, once for all that came
    // meanwhile, and when the messenger ends. A result lost to a crash before that only sends
    // the message once more to a recipient who has it, which he takes as a repeat; the file
    // always holds a whole record.
    void saveRecordSoon(const QString& messageID,
                        const std::shared_ptr<TQenvelopeDelivery>& record);
    static constexpr int kRecordWriteDelay = 250; // ms
    // What became of the message being received, for its reply and the memory of receipts.
    struct Receipt {
        const TQmessage* message = nullptr;
        QString key;           // TQreceiptMemory::keyOf, taken as it came
        bool stored = false;   // it, or the copy to pass on, is on disk with its envelope
        bool failed = false;   // it could not be stored: refused
        bool passedOn = false; // queued to be passed on (to relayedTo), not delivered here
        QStringList relayedTo;
    };
    // Whether a received copy comes again for what was done already: the base delivers every
    // message here, so a copy in the memory of receipts as delivered, or stored under its id as
    // received mail, is a repeat.
    virtual bool isRepeat(const TQmessage& message, const QString& receiptKey);
    // The message being received, when it is message; null otherwise.
    Receipt* receiptOf(const TQmessage& message) const;
    // Writes the message, then its envelope (or delivery record), under id: true once both are
    // on disk. After a failed write neither stays under the id; it is logged at level 3, and a
    // message that is not the one being received (the node's own, a bounce) is deleted with its
    // bundle and reported to the client, since nobody would send it.
    bool storeMessage(const QString& id, TQmessage& message, const Variant& envelope);
    QString unusedSendID(const QString& id) const;
    // The record of a message being queued: states for stateNames, who from displayNames; a
    // delay that is not ahead of the epoch is dropped from the message first.
    std::shared_ptr<TQenvelopeDelivery> makeDeliveryRecord(TQmessage& message,
                                                           const QStringList& stateNames,
                                                           const QStringList& displayNames,
                                                           qint32 folderAfterSend);

    TQnode& m_node;
    TQmessengerClient* m_client;
    QString m_dataFolder;
    std::shared_ptr<VKfHash> m_messages;
    std::shared_ptr<fHash> m_envelopeFiles;
    std::shared_ptr<storedHash> m_envelopes;
    std::unique_ptr<TQexpirationQueue> m_expirationQueue;
    TQreceiptMemory m_receipts;
    Receipt* m_receipt = nullptr; // the message being received; null between receipts
    TQrefusalBackoff m_refusals;
    TQrevivalPings m_revivals;
    QTimer m_retryTimer;
    QTimer m_recordWrites;
    QSet<QString> m_aborting; // folded ids whose connections are being aborted
    bool m_abortingAll = false;
    bool m_registered = false;
    TQscanSources m_scanSources;
    windowRebuild* m_rebuildNotice;
    std::shared_ptr<TQnetworkScanner> m_scanner;
};

} // namespace pax
