/*
 * Stands in for the messenger's client and keeps one list of lines for the callbacks, so a test
 * can check their order across kinds. The lines are formatted during the call and show an envelope
 * as it was then, whatever happens to it later. Two members let a test steer the messenger: a hook
 * run for new messages and the answer to the auto-delete question.
 */
#pragma once

#include "messenger/TQenvelope.h"
#include "messenger/TQmessengerClient.h"
#include "net/TQmessage.h"

#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

namespace pax::testing {

// Writes down every callback as a short line ("added m1 2", "deleted m1 2" …) and keeps a copy
// of every message it is told of.
class RecordingMessengerClient : public TQmessengerClient {
public:
    void TQmessengerClientNewMessage(TQmessage& message, TQenvelope& envelope) override {
        calls.append(QStringLiteral("new ") + envelope.id);
        // A clone is kept, so changes made to the message after this call do not show in received.
        received.push_back(std::dynamic_pointer_cast<TQmessage>(message.clone()));
        // The hook runs after the note and the copy, so lines caused by what it does follow the
        // "new" line.
        if (onNewMessage) {
            onNewMessage(envelope);
        }
    }
    void TQmessengerClientFolderChanged(qint32 folder) override {
        calls.append(QStringLiteral("folder %1").arg(folder));
    }
    void TQmessengerClientMessageChanged(TQenvelope& envelope) override {
        calls.append(QStringLiteral("changed ") + envelope.id + u' ' + envelope.status);
    }
    void TQmessengerClientMessageAddedToFolder(TQenvelope& envelope) override {
        calls.append(QStringLiteral("added %1 %2").arg(envelope.id).arg(envelope.folderID));
    }
    void TQmessengerClientMessageDeletedFromFolder(const QString& id, qint32 folder) override {
        calls.append(QStringLiteral("deleted %1 %2").arg(id).arg(folder));
    }
    bool TQmessengerClientCancelAutoDelete(const QStringList& ids) override {
        calls.append(QStringLiteral("cancel? ") + ids.join(u','));
        // The question is noted whichever answer is given; the default false does not cancel the
        // deletion.
        return veto;
    }
    // Notes the id alone: received is filled by new messages only.
    void TQmessengerClientMessageNotStored(const TQmessage& message) override {
        calls.append(QStringLiteral("not stored ") + message.get(QStringLiteral("id")).toText());
    }
    void TQmessengerClientNetworkScanFinished() override {
        calls.append(QStringLiteral("scan finished"));
    }
    void TQmessengerClientNetworkScanStarting() override {
        calls.append(QStringLiteral("scan starting"));
    }
    void TQmessengerClientChangingMessageStatus(TQenvelope& envelope,
                                                const QString& status) override {
        calls.append(QStringLiteral("changing ") + envelope.id + u' ' + envelope.status +
                     QStringLiteral("->") + status);
    }

    QStringList calls;
    std::vector<std::shared_ptr<TQmessage>> received;
    std::function<void(TQenvelope&)> onNewMessage;
    bool veto = false;
};

} // namespace pax::testing
