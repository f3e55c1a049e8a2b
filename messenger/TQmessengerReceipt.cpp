#include "messenger/TQmessenger.h"

#include "core/reportFailures.h"
#include "core/stringUtilities.h"
#include "messenger/TQenvelopeDelivery.h"
#include "messenger/TQenvelopeStuff.h"
#include "messenger/TQmessengerClient.h"
#include "messenger/VKfHash.h"
#include "net/TQmessage.h"
#include "net/TQstuff.h"
#include "node/TQdestinationList.h"
#include "node/TQnode.h"
#include "node/peerInputGuard.h"
#include "storage/groupCommit.h"
#include "storage/storedHash.h"

#include <QScopedValueRollback>

namespace pax {

namespace {

constexpr qsizetype kMaxIDBytes = 200;
const QString kSource = QStringLiteral("TQmessenger");

// An id that can name a store entry as it stands: never empty, ".", "..", a path or a control
// character, and short enough for a file name.
bool isPlainID(const QString& id) {
    if (id.isEmpty() || id == QLatin1String(".") || id == QLatin1String("..") ||
        id.toUtf8().size() > kMaxIDBytes) {
        return false;
    }
    for (const QChar c : id) {
        if (c == u'/' || c == u'\\' || c.unicode() < 0x20 || c.unicode() == 0x7f) {
            return false;
        }
    }
    return true;
}

} // namespace

TQreceiverReply TQmessenger::TQreceiverClientReceiveMessage(TQmessage& message,
                                                            const QString& /*type*/, bool isLocal,
                                                            bool /*encrypted*/) {
    const auto refused = TQreceiverReply::refusedWith(kUnableToStore);
    return guardPeerInput(QStringLiteral("TQmclientReceiveMessage"), refused, [&] {
        Receipt receipt;
        receipt.message = &message;
        receipt.key = TQreceiptMemory::keyOf(message);
        const QScopedValueRollback<Receipt*> receiving(m_receipt, &receipt);
        // A local copy shares its bundle with the sender's own message, which keeps it.
        const bool ownsBundle = !isLocal;
        if (isRepeat(message, receipt.key)) {
            if (ownsBundle) {
                message.deleteAttachments(); // accepted again, kept once
            }
            // The first copy may have been refused because the directory could not be saved:
            // what it changed is written now, and the reply waits for it.
            TQdestinationList* directory = m_node.destinationList();
            if (directory && m_node.commit().failing()) {
                directory->save();
            }
            return TQreceiverReply::accepted();
        }
        ensureUniqueMessageID(message);
        const QString result = deliverMessage(message, isLocal);
        if (receipt.failed) {
            return refused;
        }
        if (!receipt.stored && ownsBundle) {
            message.deleteAttachments(); // handled at once: nothing refers to it
        }
        if (receipt.passedOn) {
            m_receipts.rememberPassedOn(receipt.key, receipt.relayedTo);
        } else {
            m_receipts.rememberDelivered(receipt.key);
        }
        return TQreceiverReply::accepted(result);
    });
}

TQmessenger::Receipt* TQmessenger::receiptOf(const TQmessage& message) const {
    return m_receipt && m_receipt->message == &message ? m_receipt : nullptr;
}

bool TQmessenger::isRepeat(const TQmessage& message, const QString& receiptKey) {
    if (m_receipts.wasDelivered(receiptKey)) {
        return true;
    }
    const QString id = message.get(QStringLiteral("id")).toText();
    if (!isPlainID(id)) {
        return false;
    }
    // Only received mail counts: a bounce comes home under the id of its own outgoing copy.
    const auto envelope = m_envelopes->get(id).objectAs<TQenvelope>();
    if (!envelope || std::dynamic_pointer_cast<TQenvelopeDelivery>(envelope)) {
        return false;
    }
    const auto stored = m_messages->getM(id);
    return stored && TQreceiptMemory::keyOf(*stored) == receiptKey;
}

bool TQmessenger::storeMessage(const QString& id, TQmessage& message, const Variant& envelope) {
    if (m_messages->put(id, storedValue(message)) && m_envelopes->put(id, envelope)) {
        if (Receipt* receipt = receiptOf(message)) {
            receipt->stored = true;
        }
        return true;
    }
    // Half a message helps nobody: a message without its envelope, or the reverse.
    m_envelopes->deleteKey(id);
    m_messages->deleteKey(id);
    const QString author = message.get(QStringLiteral("orig")).toText();
    if (Receipt* receipt = receiptOf(message)) {
        receipt->failed = true;
        TQNlog(3, kSource,
               QStringLiteral("Refused message %1 from %2: it could not be stored")
                   .arg(stringUtilities::escapeForLog(id), stringUtilities::escapeForLog(author)));
        return false;
    }
    TQNlog(3, kSource,
           QStringLiteral("Message %1 to %2 could not be stored and was not sent")
               .arg(stringUtilities::escapeForLog(id),
                    stringUtilities::escapeForLog(message.getTo())));
    message.deleteAttachments();
    if (m_client) {
        m_client->TQmessengerClientMessageNotStored(message);
    }
    return false;
}

void TQmessenger::ensureUniqueMessageID(TQmessage& message) {
    reportFailures(QStringLiteral("TQmensureUniqueMessageID"), [&] {
        const QString given = message.get(QStringLiteral("id")).toText();
        QString candidate = given;
        // The attempt count moves on a clock that has not, so the loop always ends.
        for (qint64 attempt = 0; !isPlainID(candidate) || m_messages->defined(candidate) ||
                                 !m_envelopes->get(candidate).isNil();
             ++attempt) {
            candidate = stringUtilities::doubleToString(double(clock().microseconds() + attempt));
        }
        if (candidate != given) {
            message.set(QStringLiteral("idorig"), given);
            message.set(QStringLiteral("id"), candidate);
        }
    });
}

QString TQmessenger::deliverMessage(TQmessage& message, bool isLocal) {
    return reportFailures(QStringLiteral("TQmdeliverMessage"), QString(), [&] {
        const auto envelope =
            std::make_shared<TQenvelope>(message, createEnvelopeSubject(message), 1, isLocal);
        if (m_client) {
            m_client->TQmessengerClientNewMessage(message, *envelope);
        }
        if (!storeMessage(envelope->id, message, Variant(envelope))) {
            return QString();
        }
        if (m_client) {
            m_client->TQmessengerClientMessageAddedToFolder(*envelope);
        }
        return QString();
    });
}

QString TQmessenger::createEnvelopeSubject(TQmessage& message) {
    return reportFailures(QStringLiteral("TQm.createEnvelopeSubject"), QString(),
                          [&] { return TQenvelopeStuff::envelopeGetSubject(message); });
}

} // namespace pax
