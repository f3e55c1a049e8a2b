#pragma once

#include <QString>
#include <QStringList>

namespace pax {

class TQenvelope;
class TQmessage;

// The owner of a messenger, told of every change of its stores and of scans. Envelopes handed
// over are the live records of the envelope store.
class TQmessengerClient {
public:
    virtual ~TQmessengerClient() = default;
    // A received message, before it is stored: what the client changes in envelope is stored.
    virtual void TQmessengerClientNewMessage(TQmessage& message, TQenvelope& envelope) = 0;
    virtual void TQmessengerClientFolderChanged(qint32 folder) = 0;
    virtual void TQmessengerClientMessageChanged(TQenvelope& envelope) = 0;
    virtual void TQmessengerClientMessageAddedToFolder(TQenvelope& envelope) = 0;
    virtual void TQmessengerClientMessageDeletedFromFolder(const QString& messageID,
                                                           qint32 folder) = 0;
    // An outgoing message (the user's own, or one returned to its sender) could not be stored,
    // so it was deleted and will not be sent; the user is to be told.
    virtual void TQmessengerClientMessageNotStored(const TQmessage& message) = 0;
    // Before old mail is deleted automatically; true cancels the deletion.
    virtual bool TQmessengerClientCancelAutoDelete(const QStringList& messageIDs) = 0;
    virtual void TQmessengerClientNetworkScanFinished() = 0;
    virtual void TQmessengerClientNetworkScanStarting() = 0;
    // Before the status changes: envelope still holds the old one.
    virtual void TQmessengerClientChangingMessageStatus(TQenvelope& envelope,
                                                        const QString& newStatus) = 0;
};

} // namespace pax
