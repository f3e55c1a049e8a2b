#include "messenger/TQmessenger.h"

#include "core/reportFailures.h"
#include "core/stringUtilities.h"
#include "messenger/TQenvelopeDelivery.h"
#include "messenger/TQenvelopeStuff.h"
#include "messenger/TQmessengerClient.h"
#include "messenger/VKfHash.h"
#include "net/TQmessage.h"
#include "storage/storedHash.h"

namespace pax {

namespace {

constexpr qsizetype kMaxIDBytes = 200;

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

QString TQmessenger::TQreceiverClientReceiveMessage(TQmessage& message, const QString& /*type*/,
                                                    bool isLocal, bool /*encrypted*/) {
    return reportFailures(QStringLiteral("TQmclientReceiveMessage"), QString(), [&] {
        const QString receipt = TQreceiptMemory::keyOf(message);
        if (isAlreadyReceived(message, receipt)) {
            return QString(); // accepted again, stored once
        }
        ensureUniqueMessageID(message);
        const QString reply = deliverMessage(message, isLocal);
        if (keepsReceipt()) {
            m_receipts.remember(receipt);
        }
        return reply;
    });
}

bool TQmessenger::isAlreadyReceived(const TQmessage& message, const QString& receiptKey) const {
    if (m_receipts.contains(receiptKey)) {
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
        m_messages->set(envelope->id, storedValue(message));
        m_envelopes->set(envelope->id, Variant(envelope));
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
