#pragma once

#include "net/TQbodyParser.h"
#include "net/TQconn.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QString>
#include <QTimer>

#include <memory>

namespace pax {

class randomGetter;
class TQblockReader;
class TQencryption;
class TQmessage;
class TQnodeServices;

// How a receive connection guards itself against its peer. A connection holds a slot of the
// listener only while it makes progress: its deadline is not pushed back by any byte, only earned
// by bytes at the minimum rate once the message header (up to its "type" pair) has arrived.
struct TQreceiveOptions {
    int headerDeadlineMilliseconds = 15000; // for the message header; 0: no deadline at all
    qint64 minimumBytesPerSecond = 4096;    // on average, from the header on
    int replyGraceMilliseconds = 2000;      // for the peer to read the reply before the close
    qsizetype maxPerAddress = 3;            // slots one peer address holds at most
    qsizetype maxWaiting = 64;              // accepted connections waiting for a slot at most
    // How long a new connection keeps its slot whatever waits, so that under a flood a peer that
    // sends at once gets its header in before it could be ended to make room.
    int slotProtectionMilliseconds = 100;
    // A connection in a slot kept for short messages has this long for its whole conversation.
    int shortLaneMilliseconds = 1000;
    TQbodyLimits limits;
    // What a plain connection at a node that encrypts may send: a ping.
    TQbodyLimits pingOnlyLimits{4096, 64 * 1024, 0};

    // The same for a connection in a slot kept for short messages: its whole message within
    // shortLaneMilliseconds, and a short moment for the peer to take the reply.
    TQreceiveOptions forShortLane() const;
    // The defaults, with maxWaiting cut to a quarter of what the process's limit of open files
    // leaves beyond a node's reserve (TQsendLimits), 4 at least.
    static TQreceiveOptions within(quint64 openFileLimit);
};

// The receiving end of a node conversation: reads an optional encryption header and then the
// message body (decrypting its blocks), records the sender from the first four pairs, hands the
// finished message to the node and lets the node answer through the reply operations. Replies
// are always in clear. Once its reply went out the connection closes after a short grace, also
// when the sender does not; one that misses its deadline is ended. Whoever owns its queue ends it
// before the node goes (the listening side at its close and end).
class TQreceiveConn : public TQconn {
public:
    using Options = TQreceiveOptions;

    // Attaches to the endpoint and joins the queue; the label is drawn from random.
    static std::shared_ptr<TQreceiveConn> create(std::shared_ptr<endpoint> conn,
                                                 std::shared_ptr<TQconnQueue> queue,
                                                 TQnodeServices& node, randomGetter& random,
                                                 Options options = TQreceiveOptions());
    ~TQreceiveConn() override;

    // The reply operations; one reply is written per connection.
    void returnResult(const QString& text); // text is "" or ends with CR LF
    void returnOK();
    void returnError(const QString& text);

    void endpointDataAvailable(endpoint& source) override;
    void endpointSendComplete(endpoint& source) override;

    const QString& label() const { return m_label; }
    // The message was handed over or refused; later input is not read.
    bool isDone() const { return m_done; }
    bool isEncrypted() const { return m_crypter != nullptr; }
    // The message header has arrived (or the message was answered): the connection is no longer
    // the first to make room for another.
    bool hasHeader() const { return m_headerRead || m_done; }
    // Without its header and past its protection: the first to be ended when a slot is wanted.
    bool mayMakeRoom() const;
    // Makes room for another connection: the peer is told "busy" (try again shortly) and the
    // connection ends at once.
    void refuseBusy();
    const std::shared_ptr<TQmessage>& message() const { return m_msg; }
    // The sender's platform, version and flags, from the first three pairs.
    const QString& platform() const { return m_platform; }
    const QString& version() const { return m_version; }
    const QString& flags() const { return m_flags; }

private:
    TQreceiveConn(TQnodeServices& node, Options options);
    void readFirstBytes(const QByteArray& bytes);
    void startEncrypted(qsizetype headerLength, std::shared_ptr<TQencryption> crypter);
    void startPlain();
    void handleEncryptedData();
    void handleData();
    void messageEnded();
    QString pairRead(qint32 pairNumber, const QString& key, const QString& value);
    void readHeaderPair(qint32 pairNumber, const QString& value);
    void recordSender(TQnodeServices& served);
    void received(qint64 bytes);
    void armDeadline();
    void deadlinePassed();
    void reply(const QByteArray& bytes);
    void endAfterGrace();

    Options m_options;
    std::shared_ptr<TQmessage> m_msg;
    std::unique_ptr<TQbodyParser> m_parser;
    std::unique_ptr<TQblockReader> m_blocks; // set once the connection is encrypted
    std::shared_ptr<TQencryption> m_crypter;
    QByteArray m_firstBytes; // held until the first bytes show whether the connection is encrypted
    bool m_firstRead = true;
    bool m_done = false;
    bool m_replied = false;
    bool m_handedOver = false;
    // A plain connection at a node that encrypts: only a ping is answered, nobody is recorded.
    bool m_plainAtEncryptingNode = false;
    QString m_platform;
    QString m_version;
    QString m_flags;
    QString m_sender; // the 4th pair's value
    qint32 m_headerPairs = 0;
    QString m_label;
    bool m_headerRead = false;
    qint64 m_bytesSinceHeader = 0;
    QElapsedTimer m_age;
    bool m_closing = false;
    // Owned, so they go with the connection and never wake the event loop after it; one that
    // fires may end the connection inside its own signal, which Qt allows.
    std::unique_ptr<QTimer> m_deadline;
    std::unique_ptr<QTimer> m_grace; // from the reply's going out to the close
};

} // namespace pax
