#pragma once

#include "messenger/TQenvelopeDelivery.h"
#include "messenger/TQexpirationQueueClient.h"
#include "storage/storedHash.h"

#include <QStringList>
#include <QTemporaryDir>

#include <functional>

namespace pax::testing {

// The queue's messenger: an envelope store in a temporary folder, and a record of every call.
class RecordingExpirationClient : public TQexpirationQueueClient {
public:
    RecordingExpirationClient()
        : files(std::make_shared<fHash>(m_folder.filePath("envelopes"), "", "")),
          envelopes(std::make_shared<storedHash>(files)) {}

    void returnMessageToSender(const QString& messageID, const QString& reason) override {
        calls.append(QStringLiteral("return ") + messageID + QStringLiteral(": ") + reason);
        if (onCall) {
            onCall();
        }
    }
    storedHash& envelopeStore() override { return *envelopes; }
    void queuePendingMessage(const std::shared_ptr<TQenvelopeDelivery>& record) override {
        calls.append(QStringLiteral("send ") + record->id + QStringLiteral(" to ") +
                     record->getUndeliveredListAsString());
    }

    QStringList calls;
    std::function<void()> onCall; // run inside every return, to act while a tick is running

private:
    QTemporaryDir m_folder;

public:
    std::shared_ptr<fHash> files;
    std::shared_ptr<storedHash> envelopes;
};

} // namespace pax::testing
