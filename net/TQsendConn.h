#pragma once

#include "net/TQconn.h"
#include "net/TQmessage.h"
#include "net/TQwireLedger.h"
#include "net/sendProgressTimer.h"

#include "platform/Files.h"

#include <QByteArray>
#include <QPointer>
#include <QString>

#include <memory>

namespace pax {

class TQaddress;
class TQencryption;
class TQnodeServices;
class TQsenderClient;
class TQtransferProgress;

// Sends one message to one destination: waits for one of the node's send slots, connects, writes
// the encryption header when the node has a crypter, writes the message's items one per completed
// write (files in pieces of at most the endpoint's send size), reads the reply up to CR LF "." CR
// LF and reports the result once to its sender client, if it still exists, when it ends. Missing
// the slots' connect or answer deadline fails the send as a lost connection does, and the
// recipient is taken as unavailable; a connection the peer took and closed before any reply
// fails as TQNclosedBeforeReply (busyReply.h), and the recipient stays available. Files are read
// through the node's files. A ping's reply records the peer in the node's directory, unless it
// names the local user or a user available at another address. The node ends it before it goes;
// the progress display may go first.
class TQsendConn : public TQconn {
public:
    // A reply longer than this without its end marker is taken as a refusal.
    static constexpr qsizetype maxReply = 1024 * 1024;

    // Makes the connection, joins the node's send queue and starts connecting. The message's
    // items are taken now; later changes of the message are not sent.
    static std::shared_ptr<TQsendConn> create(TQmessage& message, TQaddress& address,
                                              const QString& platform, TQnodeServices& node,
                                              TQtransferProgress* progress,
                                              std::weak_ptr<TQsenderClient> senderClient = {});
    ~TQsendConn() override;

    // Reported as "sending was aborted"; the destination stays available.
    void abort() override;
    // A send still waiting for its slot leaves the queue without a report, as its sender has
    // given the recipient to another message; answers whether it did (not once it has its slot).
    bool withdraw();

    void endpointDataAvailable(endpoint& source) override;
    void endpointSendComplete(endpoint& source) override;
    void endpointConnected(endpoint& source) override;
    void endpointSendProgress(qint64 bytesSent, qint64 bytesLeft) override;

    qint32 batchID() const { return m_batchID; }
    void setBatchID(qint32 batchID) { m_batchID = batchID; }
    const QString& label() const { return m_label; }
    const QString& msgID() const { return m_msgID; }
    const QString& destName() const { return m_destName; }
    const QString& VKtype() const { return m_VKtype; }
    std::shared_ptr<TQsenderClient> senderClient() const { return m_senderClient.lock(); }
    bool isPing() const { return m_isPing; }
    // The complete reply has arrived, or the send was aborted.
    bool isDone() const { return m_done; }
    const QString& error() const { return m_error; }
    // The watchdog while the connection is connected and has not ended; null otherwise.
    sendProgressTimer* watchdog() const { return m_mySendProgressTimer.get(); }
    // Whether the send has its slot (it connects, or has connected), rather than waiting for one.
    bool hasSlot() const { return m_hasSlot; }

protected:
    void deQueue() override;

private:
    TQsendConn(TQnodeServices& node, std::weak_ptr<TQsenderClient> senderClient);
    void init(TQmessage& message, TQaddress& address, const QString& platform,
              TQtransferProgress* progress);
    // The slot is granted: connecting starts, against the connect deadline.
    void startConnecting();
    void armDeadline(int milliseconds, qint32 code);
    void deadlinePassed(qint32 code);
    void writeMessage();
    bool openFile(const TQmessageItem& item);
    void writeFileBlock();
    // Ends the send at once, reported with text as its error.
    void failSend(const QString& text);
    void write(const QByteArray& data);
    // The wire bytes of a piece of the message, recorded for the progress count.
    QByteArray sealed(const QByteArray& plain);
    void readReply();
    void interpretReply();
    void refuse(const QString& text);
    void recordPingReply();
    QString resultText(TQnodeServices* sentFor);

    QByteArray m_reply;
    // The client owns the node and so, through the send queue, this connection: held weakly.
    std::weak_ptr<TQsenderClient> m_senderClient;
    TQencodedMessage m_message;
    std::shared_ptr<Files> m_files;
    std::unique_ptr<ReadableFile> m_curFile;
    qint64 m_remainingFileLen = 0;
    QString m_progressID;
    qsizetype m_messageIndex = 0;
    QByteArray m_pendingWriteData;
    std::shared_ptr<TQencryption> m_crypter;
    bool m_done = false;
    QString m_msgID;
    QString m_destName;
    QPointer<TQtransferProgress> m_transferProgress;
    qint32 m_batchID = 0;
    bool m_isPing = false;
    QString m_error;
    QString m_label;
    std::unique_ptr<sendProgressTimer, watchdogDeleter> m_mySendProgressTimer;
    QString m_VKtype;
    TQwireLedger m_wireLedger;
    qint64 m_slotTicket = 0;
    bool m_hasSlot = false;
    bool m_awaitingAnswer = false; // the whole message is out
    bool m_connected = false;
};

} // namespace pax
