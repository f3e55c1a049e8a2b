/*
 * Carries one encoded message to one address and settles on a single result text. Endpoint
 * callbacks drive the work once the slot is granted: the connection writes the first piece, a
 * completed send asks writeMessage for the next, and arriving bytes gather in m_reply until
 * readReply can judge them. m_done means the outcome is settled, and m_error then holds it, empty
 * for success; both must be set before the connection is ended. Endings meet in deQueue, which
 * gives back what the send holds and reports resultText.
 */
#include "net/TQsendConn.h"
#include "net/busyReply.h"

#include "core/Clock.h"
#include "core/TextCompare.h"
#include "core/stringUtilities.h"
#include "net/TQaddress.h"
#include "net/TQconnQueue.h"
#include "net/TQdirectory.h"
#include "net/TQencryption.h"
#include "net/TQencryptionHeader.h"
#include "net/TQnodeServices.h"
#include "net/TQsendSlots.h"
#include "net/TQsenderClient.h"
#include "net/TQstuff.h"
#include "net/TQtransferProgress.h"
#include "net/endpoint.h"
#include "net/helloPacket.h"
#include "net/socketError.h"

namespace pax {

namespace {

const QByteArray kReplyEnd = QByteArrayLiteral("\r\n.\r\n");
const QByteArray kLineEnd = QByteArrayLiteral("\r\n");
constexpr qint32 kPingBufferSize = 2048;
constexpr qint32 kFirstBufferSize = 1024;
constexpr int kProgressDelay = 2000;

// A key the message lacks reads as empty text, which is how a message without an id becomes a send
// that reports to nobody.
QString textOf(const TQmessage& message, const QString& key) {
    return message.defined(key) ? message.get(key).toText() : QString();
}

} // namespace

std::shared_ptr<TQsendConn> TQsendConn::create(TQmessage& message, TQaddress& address,
                                               const QString& platform, TQnodeServices& node,
                                               TQtransferProgress* progress,
                                               std::weak_ptr<TQsenderClient> senderClient) {
    // The object must belong to a shared_ptr before init runs, because init calls
    // shared_from_this.
    std::shared_ptr<TQsendConn> made(new TQsendConn(node, std::move(senderClient)));
    made->init(message, address, platform, progress);
    return made;
}

TQsendConn::TQsendConn(TQnodeServices& node, std::weak_ptr<TQsenderClient> senderClient)
    : TQconn(node), m_senderClient(std::move(senderClient)), m_files(node.files()) {}

TQsendConn::~TQsendConn() {
    m_message.clear();
}

void TQsendConn::init(TQmessage& message, TQaddress& address, const QString& platform,
                      TQtransferProgress* progress) {
    m_message = message.buildEncodedMessage(platform, false);
    m_destName = address.name();
    m_msgID = textOf(message, QStringLiteral("id"));
    if (progress) {
        m_transferProgress = progress;
        m_progressID = stringUtilities::doubleToString(double(node()->clock().microseconds()));
        const int delay = message.hasAttachments() ? 0 : kProgressDelay;
        progress->addItem(m_progressID, message.encodedMessageSize(), delay);
        progress->setCaption(QStringLiteral("Sending..."));
    }
    m_VKtype = textOf(message, QStringLiteral("VKtype"));
    m_isPing = textEquals(textOf(message, QStringLiteral("type")), QStringLiteral("ping"));
    m_crypter = node()->crypter();
    auto conn =
        m_isPing ? address.makeEndpoint(shared_from_this(), kPingBufferSize, kPingBufferSize)
                 : address.makeEndpoint(shared_from_this(), kFirstBufferSize, TQNbufferSendSize());
    m_label = conn ? conn->label() : QString();
    Constructor(m_label, conn, node()->sendQ());
    // The send has joined the queue by now, which it needs, since deQueue does nothing for an
    // unqueued one. A client can therefore hear of this failure before create returns. No slot was
    // asked for, so the ticket is still 0, and release finds no slot under that number, as the
    // first ticket given out is 1.
    if (!conn) {
        TQNlog(3, m_label + QStringLiteral(" TQsendConn.init"), QStringLiteral("no endpoint"));
        deQueue();
        return;
    }
    // The slots keep this callback for as long as the send waits, so it holds the connection
    // weakly; a send destroyed before its turn is just not started.
    std::weak_ptr<TQsendConn> weak = std::static_pointer_cast<TQsendConn>(shared_from_this());
    m_slotTicket = node()->sendSlots().request(conn->getAddress(), [weak] {
        if (const auto self = weak.lock()) {
            self->startConnecting();
        }
    });
}

void TQsendConn::startConnecting() {
    if (!isQueued()) {
        return;
    }
    // From here on withdraw answers false and leaves the send alone.
    m_hasSlot = true;
    armDeadline(node()->sendSlots().limits().connectMilliseconds, socketError::unreachable);
    conn()->open();
    if (const auto client = m_senderClient.lock()) {
        client->TQsenderClientStarting(*this, m_msgID, m_destName);
    }
}

// A peer that never lets the connection finish must not hold a slot for good: it fails like a
// lost connection, so the recipient is taken as unavailable until seen again.
void TQsendConn::armDeadline(int milliseconds, qint32 code) {
    // The code stays with the deadline because the two cases end differently: resultText counts a
    // connected peer that closes without a reply as still there, except when the error is
    // noAnswer.
    std::weak_ptr<TQsendConn> weak = std::static_pointer_cast<TQsendConn>(shared_from_this());
    node()->sendSlots().setDeadline(m_slotTicket, milliseconds, [weak, code] {
        if (const auto self = weak.lock()) {
            self->deadlinePassed(code);
        }
    });
}

void TQsendConn::deadlinePassed(qint32 code) {
    // A settled outcome stands: a deadline that fires after the reply or an abort must not replace
    // it with an error.
    if (!isQueued() || m_done) {
        return;
    }
    TQNlog(5, m_label + QStringLiteral(" TQsendConn"),
           (code == socketError::unreachable ? QStringLiteral("no connection to ")
                                             : QStringLiteral("no answer from ")) +
               conn()->getPrintableAddress() + QStringLiteral(" in time, giving up"));
    // The error is passed in by hand after the abort, so that the send takes the same way out as
    // one whose endpoint reports an error itself.
    conn()->abortConnection();
    endpointError(*conn(), code);
}

void TQsendConn::abort() {
    if (!isQueued()) {
        return;
    }
    // Set before the base class ends the connection. With m_done still false, resultText would
    // judge this as a lost connection and could mark the recipient unavailable.
    m_done = true;
    m_error = QStringLiteral("sending was aborted");
    TQconn::abort();
}

bool TQsendConn::withdraw() {
    if (!isQueued() || m_hasSlot) {
        return false;
    }
    m_done = true;
    // Letting go of the client first is what silences the report, as deQueue then finds nobody to
    // tell.
    m_senderClient.reset();
    TQconn::abort();
    return true;
}

void TQsendConn::endpointConnected(endpoint& source) {
    guarded(m_label + QStringLiteral(" TQsendConn:endpointConnected"), [this, &source] {
        if (!node()) {
            return;
        }
        TQconn::endpointConnected(source);
        m_connected = true;
        node()->sendSlots().clearDeadline(m_slotTicket);
        m_mySendProgressTimer.reset(new sendProgressTimer(
            std::static_pointer_cast<TQsendConn>(shared_from_this()), m_label, node()->clock()));
        // The header has to precede the first sealed piece. The ledger enters it as wire bytes
        // that stand for 0 message bytes, so sending it does not advance the progress display.
        if (m_crypter) {
            const QByteArray header = TQencryptionHeader::build(*m_crypter);
            m_wireLedger.record(header.size(), 0);
            source.dowrite(header);
        }
        writeMessage();
    });
}

void TQsendConn::endpointSendComplete(endpoint& source) {
    Q_UNUSED(source);
    // After the reply (a refusal may come early) nothing more is worth sending.
    guarded(QStringLiteral("SendComplete"), [this] {
        if (!m_done) {
            writeMessage();
        }
    });
}

// Writes at most one piece per call and relies on a completed send to be called again. The order
// of the three steps keeps the bytes in message order: first the rest of a write that did not fit,
// then the next block of the open file, and only then a new item. Empty texts and files of length
// 0 are passed over within the same call, since they give nothing to write.
void TQsendConn::writeMessage() {
    if (!m_pendingWriteData.isEmpty()) {
        // The rest was sealed before it was cut, so it goes out as it is; sealing it again would
        // encrypt it twice and count it twice. It is taken out of the member before the call
        // because write may store a new rest there.
        write(std::exchange(m_pendingWriteData, QByteArray()));
        return;
    }
    if (m_curFile) {
        writeFileBlock();
        return;
    }
    while (m_messageIndex < m_message.size()) {
        const TQmessageItem& item = m_message.at(m_messageIndex++);
        if (!item.isFile()) {
            if (!item.text.isEmpty()) {
                write(sealed(item.text));
                return;
            }
        } else if (item.length > 0) {
            if (openFile(item)) {
                writeFileBlock();
            }
            return;
        }
    }
    // Everything is out: from now on only the reply is awaited, and not for ever.
    if (!m_awaitingAnswer && !m_done && isQueued()) {
        // This point can be reached more than once; the flag keeps a later call from setting the
        // answer deadline anew and so stretching the wait.
        m_awaitingAnswer = true;
        armDeadline(node()->sendSlots().limits().answerMilliseconds, socketError::noAnswer);
    }
}

bool TQsendConn::openFile(const TQmessageItem& item) {
    // The key line announced the length: other bytes than exactly those would be read by the
    // peer as further pairs.
    std::unique_ptr<ReadableFile> opened = m_files->openFile(item.file->path());
    // On false the send has already been ended by failSend, so the caller has only to return.
    if (!opened || opened->size() != item.length) {
        failSend(QStringLiteral("attachment changed before it was sent"));
        return false;
    }
    m_curFile = std::move(opened);
    m_remainingFileLen = item.length;
    return true;
}

// Sends the next block of the open file. With a send size of 4096, for example, a file of 10000
// bytes goes out as 4096, 4096 and 1808, one block for each call of writeMessage.
void TQsendConn::writeFileBlock() {
    const qint64 n = qMin(conn()->getMaxSendSize(), m_remainingFileLen);
    m_remainingFileLen -= n;
    const std::optional<QByteArray> bytes = m_curFile->read(n);
    // The file is closed once its last block is in memory or a read has failed. An empty m_curFile
    // is what lets writeMessage go on to the next item.
    if (m_remainingFileLen <= 0 || !bytes) {
        m_curFile.reset();
    }
    if (!bytes) {
        failSend(QStringLiteral("unable to read attachment"));
        return;
    }
    // A file that shrank after it was opened gives a short block. Sending it would leave the peer
    // short of the announced length, and it would take the bytes that follow for file content.
    if (bytes->size() != n) {
        failSend(QStringLiteral("attachment changed before it was sent"));
        return;
    }
    write(sealed(*bytes));
}

// The fault lies on this side, so m_done is set first: resultText then returns the text without
// marking the recipient unavailable.
void TQsendConn::failSend(const QString& text) {
    TQNlog(3, m_label + QStringLiteral(" TQsendConn"), text);
    m_done = true;
    m_error = text;
    TQconn::abort();
}

// Sends what fits in the output buffer and keeps the rest for the next call of writeMessage. With
// room for 1000 bytes, 1500 are split into 1000 sent and 500 kept; with no room all of them are
// kept. m_pendingWriteData must be empty on entry, as the assignment would drop an older rest;
// writeMessage sees to that by emptying it first.
void TQsendConn::write(const QByteArray& data) {
    const qint64 space = conn()->getSpaceInOutputBuffer();
    if (data.size() <= space) {
        conn()->dowrite(data);
        return;
    }
    if (space > 0) {
        conn()->dowrite(data.first(space));
    }
    m_pendingWriteData = data.sliced(qMax<qint64>(space, 0));
}

QByteArray TQsendConn::sealed(const QByteArray& plain) {
    QByteArray wire = m_crypter ? m_crypter->encryptForSend(plain) : plain;
    // Encryption may change the number of bytes, so both sizes are recorded, letting the display
    // count message bytes rather than wire bytes. Call this once for each piece, in sending order.
    m_wireLedger.record(wire.size(), plain.size());
    return wire;
}

void TQsendConn::endpointSendProgress(qint64 bytesSent, qint64 bytesLeft) {
    Q_UNUSED(bytesLeft);
    guarded(QStringLiteral("TQsendConn.endPointSendProgress"), [this, bytesSent] {
        const qint64 messageBytes = m_wireLedger.sent(bytesSent);
        // The QPointer reads as null once the display has been destroyed.
        if (m_transferProgress) {
            m_transferProgress->increaseSent(m_progressID, messageBytes);
        }
        if (m_mySendProgressTimer) {
            m_mySendProgressTimer->sendProgressFired();
        }
    });
}

void TQsendConn::endpointDataAvailable(endpoint& source) {
    guarded(m_label + QStringLiteral(" TQsendConn:endpointDataAvailable"), [this, &source] {
        // Read before the check, so that bytes arriving after the outcome is settled are taken off
        // the endpoint and dropped.
        const QByteArray bytes = source.ReadAll();
        if (m_done || !isQueued()) {
            return;
        }
        if (TQNlogs(6)) {
            TQNlog(6, m_label + QStringLiteral(" TQsendConn"),
                   QStringLiteral("reply from ") + source.getPrintableAddress() +
                       QStringLiteral(" : ") +
                       stringUtilities::escapeForLog(QString::fromUtf8(bytes)));
        }
        m_reply += bytes;
        readReply();
    });
}

// Searches everything gathered so far, because the end marker may be split over two reads. The
// marker is looked for before the size counts, so an oversized reply that holds it is still
// interpreted; without it, 1048576 bytes still wait and one more is refused.
void TQsendConn::readReply() {
    const bool complete = m_reply.indexOf(kReplyEnd) >= 0;
    if (!complete && m_reply.size() <= maxReply) {
        return;
    }
    m_done = true;
    if (complete) {
        interpretReply();
    } else {
        // A peer that never ends its reply must not fill memory.
        refuse(QStringLiteral("reply too long"));
    }
    // Closed last, because the result must be in place when the end of the connection asks for it.
    conn()->closeConnection();
}

// A "+" leaves m_error empty, which is success. For "- busy" the line end is found at 6, so the 4
// characters from position 2 give "busy"; a line end at 2 or less leaves no text to cut out and
// gives an empty one. A reply that starts with neither sign is a refusal with the whole reply as
// its text.
void TQsendConn::interpretReply() {
    if (m_reply.startsWith('+')) {
        if (m_isPing) {
            recordPingReply();
        }
        return;
    }
    QByteArray refusal = m_reply;
    if (m_reply.startsWith('-')) {
        const qsizetype lineEnd = m_reply.indexOf(kLineEnd);
        refusal = lineEnd > 2 ? m_reply.sliced(2, lineEnd - 2) : QByteArray();
    }
    refuse(QString::fromUtf8(refusal));
}

void TQsendConn::refuse(const QString& text) {
    // The text may be the peer's own, so it is escaped before it reaches the log.
    TQNlog(5, m_label + QStringLiteral(" TQsendConn"),
           QStringLiteral("Bad reply from ") + conn()->getPrintableAddress() +
               QStringLiteral(" : ") + stringUtilities::escapeForLog(text));
    m_error = TQNrefusalResult(text);
}

void TQsendConn::recordPingReply() {
    // Only called for a complete reply, whose end marker contains a line end, so the search
    // succeeds. The packet starts after the first line: for a bare "+" line the line end is at 1
    // and the packet begins at 3.
    const qsizetype lineEnd = m_reply.indexOf(kLineEnd);
    const helloPacket packet(QString::fromUtf8(m_reply.sliced(lineEnd + kLineEnd.size())));
    TQdirectory* directory = node() ? node()->destinations() : nullptr;
    if (!packet.isValid() || packet.name().isEmpty() || !directory) {
        return;
    }
    // A reply proves nothing of who wrote it: it never moves the local user, nor a user available
    // elsewhere, who moves only with mail of his own.
    const QString address = conn()->getAddress();
    if (textEquals(packet.name(), node()->myname()) ||
        directory->isHeldElsewhere(packet.name(), address)) {
        return;
    }
    directory->addTCPIP(packet.name(), address, true, packet.platform(), packet.version(),
                        packet.flags(), true);
    directory->saveSoon();
}

void TQsendConn::deQueue() {
    if (!isQueued()) {
        return;
    }
    TQnodeServices* const sentFor = node(); // let go of by the end, wanted once more below
    TQconn::deQueue();
    if (sentFor) { // its deadline goes with the slot
        // This can start the next waiting send before it returns, and so before this send's client
        // hears of the end.
        sentFor->sendSlots().release(m_slotTicket);
    }
    if (m_transferProgress) {
        m_transferProgress->removeItem(m_progressID);
    }
    if (m_mySendProgressTimer) {
        m_mySendProgressTimer->stop();
        m_mySendProgressTimer.reset();
    }
    m_curFile.reset();
    // Pings and the node's own goodbye and deletion messages carry no id: nobody hears of them.
    if (m_msgID.isEmpty()) {
        return;
    }
    // Worked out even when the client is gone, because resultText also updates the directory.
    const QString result = resultText(sentFor);
    if (const auto client = m_senderClient.lock()) {
        client->TQsenderClientFinished(this, m_msgID, m_destName, result);
    }
}

// Gives the settled error, or judges an ending that came before one was settled. A connection lost
// halfway through a reply has a filled m_reply and so counts as a gone peer, like one that was
// never reached. The node comes in as a parameter because the base class has let go of it by now.
QString TQsendConn::resultText(TQnodeServices* sentFor) {
    if (m_done) {
        return m_error;
    }
    // A peer that took the connection is there: one that closed it before any reply is shedding
    // load (or restarting), and is tried again shortly. One that kept it without answering
    // counts as gone.
    if (m_connected && m_reply.isEmpty() && lastErr() != socketError::noAnswer) {
        TQNlog(5, m_label + QStringLiteral(" TQsendConn"),
               m_destName + QStringLiteral(" closed the connection before the reply"));
        return TQNclosedBeforeReply();
    }
    if (TQdirectory* directory = sentFor ? sentFor->destinations() : nullptr) {
        directory->setUnavailable(m_destName);
    }
    if (lastErr() == 0) {
        return QStringLiteral("unable to establish TCP/IP connection");
    }
    return QStringLiteral("TCP/IP connection error: ") +
           stringUtilities::integerToString(lastErr());
}

} // namespace pax
