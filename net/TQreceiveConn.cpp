#include "net/TQreceiveConn.h"
#include "net/busyReply.h"

#include "core/TextCompare.h"
#include "core/plainName.h"
#include "core/randomGetter.h"
#include "core/stringUtilities.h"
#include "net/TQblockReader.h"
#include "net/TQdirectory.h"
#include "net/TQencryption.h"
#include "net/TQencryptionHeader.h"
#include "net/TQfreshMessages.h"
#include "net/TQmessage.h"
#include "net/TQnodeServices.h"
#include "net/TQsendSlots.h"
#include "net/TQstuff.h"
#include "net/endpoint.h"

#include <algorithm>
#include <limits>

namespace pax {

namespace {

const QString kSource = QStringLiteral("TQreceiveConn");

constexpr int kShortLaneReplyGrace = 250;

} // namespace

TQreceiveOptions TQreceiveOptions::forShortLane() const {
    TQreceiveOptions shortLane = *this;
    shortLane.headerDeadlineMilliseconds = shortLaneMilliseconds;
    shortLane.minimumBytesPerSecond = 0;
    shortLane.replyGraceMilliseconds = std::min(replyGraceMilliseconds, kShortLaneReplyGrace);
    return shortLane;
}

TQreceiveOptions TQreceiveOptions::within(quint64 openFileLimit) {
    TQreceiveOptions options;
    const quint64 reserve = TQsendLimits::reservedDescriptors;
    const quint64 spare = openFileLimit > reserve ? openFileLimit - reserve : 0;
    options.maxWaiting = qsizetype(std::clamp<quint64>(spare / 4, 4, quint64(options.maxWaiting)));
    return options;
}

std::shared_ptr<TQreceiveConn> TQreceiveConn::create(std::shared_ptr<endpoint> conn,
                                                     std::shared_ptr<TQconnQueue> queue,
                                                     TQnodeServices& node, randomGetter& random,
                                                     Options options) {
    std::shared_ptr<TQreceiveConn> made(new TQreceiveConn(node, options));
    made->m_label = stringUtilities::doubleToString(random.getRandom(1000, 0));
    if (conn) {
        conn->setClient(made);
    }
    made->Constructor(kSource, std::move(conn), std::move(queue));
    made->m_age.start();
    if (options.headerDeadlineMilliseconds > 0) {
        made->m_deadline = std::make_unique<QTimer>();
        made->m_deadline->setSingleShot(true);
        std::weak_ptr<TQreceiveConn> weak = made;
        QObject::connect(made->m_deadline.get(), &QTimer::timeout, [weak] {
            if (const auto self = weak.lock()) {
                self->deadlinePassed();
            }
        });
        made->armDeadline();
    }
    return made;
}

TQreceiveConn::TQreceiveConn(TQnodeServices& node, Options options)
    : TQconn(node), m_options(options),
      m_msg(std::make_shared<TQmessage>(node.attachmentsFolder())),
      m_parser(std::make_unique<TQbodyParser>(*m_msg, node.attachmentsFolder(), node.clock(),
                                              options.limits, node.files())) {
    m_parser->setPairHandler([this](qint32 number, const QString& key, const QString& value) {
        return pairRead(number, key, value);
    });
    // A plain peer at a node that encrypts never gets to fill the disk.
    m_parser->setBundleCheck([this] {
        return m_plainAtEncryptingNode ? QStringLiteral("encryption required") : QString();
    });
}

TQreceiveConn::~TQreceiveConn() {
    // Bundles of a message that never reached the node belong to nobody.
    if (!m_handedOver) {
        m_parser.reset();
        m_msg->deleteAttachments();
    }
}

void TQreceiveConn::returnResult(const QString& text) {
    reply("+\r\n" + text.toUtf8() + ".\r\n");
}

void TQreceiveConn::returnOK() {
    returnResult(QString());
}

void TQreceiveConn::returnError(const QString& text) {
    reply("- " + text.toUtf8() + "\r\n.\r\n");
    m_done = true;
}

void TQreceiveConn::reply(const QByteArray& bytes) {
    if (m_replied) {
        TQNlog(3, m_label + QStringLiteral(" TQreceiveConn"),
               QStringLiteral("a second reply was not written"));
        return;
    }
    m_replied = true;
    if (conn()) {
        conn()->dowrite(bytes);
    }
    // The reply gets as long to go out as the header had to come in.
    if (m_deadline) {
        m_deadline->start(m_options.headerDeadlineMilliseconds);
    }
}

void TQreceiveConn::endpointSendComplete(endpoint& source) {
    TQconn::endpointSendComplete(source);
    if (!m_replied || m_closing) {
        return;
    }
    // A peer that keeps the connection open after its reply holds no slot: it has a moment to
    // read the reply, then the connection closes in order.
    m_closing = true;
    m_grace = std::make_unique<QTimer>();
    m_grace->setSingleShot(true);
    std::weak_ptr<TQreceiveConn> weak = std::static_pointer_cast<TQreceiveConn>(shared_from_this());
    QObject::connect(m_grace.get(), &QTimer::timeout, [weak] {
        if (const auto self = weak.lock()) {
            self->endAfterGrace();
        }
    });
    m_grace->start(m_options.replyGraceMilliseconds);
}

void TQreceiveConn::endAfterGrace() {
    if (isQueued() && conn()) {
        conn()->closeConnection();
    }
}

void TQreceiveConn::endpointDataAvailable(endpoint& source) {
    // After the reply nothing more is read: the bytes stay in the socket. An ended connection
    // reads nothing at all.
    if (m_done || !node()) {
        return;
    }
    guarded(m_label + QStringLiteral(" TQreceiveConn:dataAvailable"), [this, &source] {
        const QByteArray bytes = source.ReadAll();
        received(bytes.size());
        if (m_blocks) {
            m_blocks->append(bytes);
            handleEncryptedData();
        } else if (m_firstRead) {
            readFirstBytes(bytes);
        } else {
            m_parser->append(bytes);
            handleData();
        }
    });
}

void TQreceiveConn::readFirstBytes(const QByteArray& bytes) {
    m_firstBytes += bytes;
    if (m_firstBytes.isEmpty()) {
        return;
    }
    if (m_firstBytes.front() != '~') {
        startPlain();
        return;
    }
    std::shared_ptr<TQencryption> crypter;
    QString error;
    const qsizetype length = TQencryptionHeader::getCrypter(*node(), m_firstBytes, crypter, error);
    if (length == 0) {
        return;
    }
    if (!crypter) {
        returnError(error);
        return;
    }
    startEncrypted(length, std::move(crypter));
}

void TQreceiveConn::startPlain() {
    m_firstRead = false;
    m_plainAtEncryptingNode = node()->crypter() != nullptr;
    if (m_plainAtEncryptingNode) {
        m_parser->setLimits(m_options.pingOnlyLimits);
    }
    m_parser->append(std::exchange(m_firstBytes, QByteArray()));
    handleData();
}

void TQreceiveConn::startEncrypted(qsizetype headerLength, std::shared_ptr<TQencryption> crypter) {
    m_firstRead = false;
    m_crypter = std::move(crypter);
    m_blocks = std::make_unique<TQblockReader>(m_crypter);
    m_blocks->append(m_firstBytes.sliced(headerLength));
    m_firstBytes.clear();
    handleEncryptedData();
}

void TQreceiveConn::handleEncryptedData() {
    QByteArray plain;
    while (!m_done) {
        switch (m_blocks->next(plain)) {
        case TQblockReader::Result::NeedMore:
            return;
        case TQblockReader::Result::Failed:
            returnError(m_blocks->error());
            return;
        case TQblockReader::Result::Block:
            m_parser->append(plain);
            handleData();
            break;
        }
    }
}

void TQreceiveConn::handleData() {
    switch (m_parser->parse()) {
    case TQbodyParser::Result::NeedMore:
        return;
    case TQbodyParser::Result::Failed:
        returnError(m_parser->error());
        return;
    case TQbodyParser::Result::End:
        messageEnded();
        return;
    }
}

void TQreceiveConn::messageEnded() {
    const QString type = m_msg->get(QStringLiteral("type")).toText();
    if (m_plainAtEncryptingNode && !textEquals(type, QStringLiteral("ping"))) {
        returnError(QStringLiteral("encryption required"));
        return;
    }
    TQnodeServices* const served = node();
    if (!served) {
        return; // ended meanwhile: nobody takes the message, and its bundle goes with it
    }
    recordSender(*served);
    m_handedOver = true;
    served->handleMessage(*this, m_msg);
    m_done = true;
}

QString TQreceiveConn::pairRead(qint32 pairNumber, const QString& key, const QString& value) {
    readHeaderPair(pairNumber, value);
    if (m_headerRead || !textEquals(key, QStringLiteral("type"))) {
        return QString();
    }
    m_headerRead = true;
    armDeadline();
    // Without the pass phrase a peer gets no further than saying what it sends.
    if (m_plainAtEncryptingNode && !textEquals(value, QStringLiteral("ping"))) {
        return QStringLiteral("encryption required");
    }
    return QString();
}

void TQreceiveConn::readHeaderPair(qint32 pairNumber, const QString& value) {
    m_headerPairs = std::max(m_headerPairs, pairNumber);
    switch (pairNumber) {
    case 1:
        m_platform = value;
        return;
    case 2:
        m_version = value;
        return;
    case 3:
        m_flags = value;
        return;
    case 4:
        m_sender = value;
        return;
    default:
        return;
    }
}

// Anyone may send bytes from anywhere: the sender is recorded at this connection's address only
// for a whole message that the pass phrase opened (when the node encrypts), dated near now and not
// seen before, so a captured message sent again from elsewhere moves nobody. The local user is
// never moved by a peer.
void TQreceiveConn::recordSender(TQnodeServices& served) {
    TQdirectory* directory = served.destinations();
    if (m_plainAtEncryptingNode || !directory || m_headerPairs < 4) {
        return;
    }
    const QString source = m_label + QStringLiteral(" TQreceiveConn");
    if (m_sender.isEmpty() || !isPlainName(m_sender)) {
        TQNlogRefusedName(source, m_sender);
        return;
    }
    const QString address = conn()->getAddress();
    if (textEquals(m_sender, served.myname())) {
        return; // the node's own mail to itself, or a peer posing as the local user
    }
    const QString date = m_msg->get(QStringLiteral("date")).toText();
    const QString type = m_msg->get(QStringLiteral("type")).toText();
    const QString id = m_msg->get(QStringLiteral("id")).toText();
    if (!served.freshMessages().takeIfFresh(m_sender, type, id, date,
                                            served.clock().utcSeconds())) {
        TQNlog(5, source,
               QStringLiteral("a repeated or stale message from ") + address +
                   QStringLiteral(" records no sender"));
        return;
    }
    // A node's own messages (a ping, a goodbye) go to whoever asks for them, so anyone can hold
    // a fresh one: like a discovery sighting, one never moves a user available elsewhere. Only
    // mail does.
    if (id.isEmpty() && directory->isHeldElsewhere(m_sender, address)) {
        return;
    }
    directory->addTCPIP(m_sender, address, true, m_platform, m_version, m_flags, true);
    directory->saveSoon();
}

bool TQreceiveConn::mayMakeRoom() const {
    return !hasHeader() &&
           (!m_age.isValid() || m_age.elapsed() >= m_options.slotProtectionMilliseconds);
}

void TQreceiveConn::refuseBusy() {
    if (!m_replied) {
        returnError(TQNbusyReply());
    }
    abort();
}

void TQreceiveConn::received(qint64 bytes) {
    if (m_headerRead) {
        m_bytesSinceHeader += bytes;
        armDeadline();
    }
}

void TQreceiveConn::armDeadline() {
    if (!m_deadline || m_done) {
        return;
    }
    // Bytes earn time at the minimum rate; they never restart the clock.
    qint64 allowed = m_options.headerDeadlineMilliseconds;
    if (m_headerRead && m_options.minimumBytesPerSecond > 0) {
        allowed += m_bytesSinceHeader * 1000 / m_options.minimumBytesPerSecond;
    }
    const qint64 left = allowed - m_age.elapsed();
    m_deadline->start(int(qBound(qint64(0), left, qint64(std::numeric_limits<int>::max()))));
}

void TQreceiveConn::deadlinePassed() {
    if (!isQueued()) {
        return;
    }
    TQNlog(5, kSource,
           (m_replied ? QStringLiteral("reply not taken, closing connection from ")
                      : QStringLiteral("too slow, closing connection from ")) +
               (conn() ? conn()->getPrintableAddress() : QString()));
    // A peer that keeps to the protocol but is late (a burst, a slot meant for short messages)
    // is told to come back, not left to take the close for a failure.
    refuseBusy();
}

} // namespace pax
