#pragma once

#include "core/CRLFstuff.h"
#include "core/aHash.h"
#include "core/hashStuff.h"
#include "messenger/TQenvelopeDelivery.h"
#include "messenger/TQexpirationQueue.h"
#include "messenger/TQmessenger.h"
#include "messenger/VKfHash.h"
#include "messenger/messengerLayer.h"
#include "net/TQconnQueue.h"
#include "net/TQsendConn.h"
#include "storage/storedHash.h"
#include "tests/messenger/RecordingMessengerClient.h"
#include "tests/node/NodeFixture.h"

#include <vector>

namespace pax::testing {

// The local user Oli's node with a messenger on a data folder, a recording client, and Ben and
// Cal available at addresses where nobody listens (their connections stay queued until a test
// reports their results by hand).
class MessengerFixture : public NodeFixture {
private:
    int m_addedHosts = 0;
    int m_mails = 0;

protected:
    MessengerFixture() {
        net.restart(initializeMessengerLayer);
        make();
        see(QStringLiteral("Ben"), QStringLiteral("127.0.0.2"));
        see(QStringLiteral("Cal"), QStringLiteral("127.0.0.3"));
    }
    ~MessengerFixture() override {
        messenger.reset();
        node->clearSendQueue(0);
    }

    QString dataFolder() const { return path(QStringLiteral("data")); }
    // A user available at an address of its own with those flags; seen false leaves him known
    // only second-hand (no sighting of this node's own).
    void add(const QString& name, const QString& flags, bool seen) {
        directory().addTCPIP(name, QStringLiteral("127.0.1.%1").arg(++m_addedHosts), true,
                             QString(), QString(), flags, true);
        entry(name)->flags = flags;
        if (!seen) {
            entry(name)->lastTimeSeenByMe = 0;
        }
    }
    // A restart: the connections of the messenger before are dropped unheard.
    TQmessenger& start() {
        messenger.reset();
        node->clearSendQueue(0);
        messenger = TQmessenger::create(dataFolder(), *node, &client);
        return *messenger;
    }

    // The send connections queued now, as "id>name".
    QStringList queued() const {
        QStringList sends;
        for (const auto& connection : node->sendQ()->connections()) {
            const auto send = std::static_pointer_cast<TQsendConn>(connection);
            sends.append(send->msgID() + u'>' + send->destName());
        }
        return sends;
    }
    std::shared_ptr<TQenvelopeDelivery> record(const QString& id) {
        return messenger->envelopeStore().get(id).objectAs<TQenvelopeDelivery>();
    }
    // The record as its file holds it, read past the cache.
    std::shared_ptr<TQenvelope> onDisk(const QString& id) {
        return messenger->envelopeStore().store()->get(id).objectAs<TQenvelope>();
    }
    std::shared_ptr<TQenvelopeDelivery> onDiskRecord(const QString& id) {
        return std::dynamic_pointer_cast<TQenvelopeDelivery>(onDisk(id));
    }
    // Has the messenger write the delivery results it holds back now, as its timer would (the
    // event loop is not run: the queued connections would fail meanwhile).
    bool recordsWritten() {
        messenger->writeRecords();
        return !messenger->envelopeStore().hasUnwritten();
    }
    QStringList expiry() const {
        QStringList items;
        for (const auto& entry : messenger->expirationQueue().entries()) {
            items.append(QStringLiteral("%1@%2/%3")
                             .arg(entry.messageID)
                             .arg(qint64(entry.expirationDate))
                             .arg(entry.action));
        }
        return items;
    }
    void send(const QString& id, const QStringList& to, qint32 folderAfterSend = 0,
              const Dictionary* extras = nullptr) {
        messenger->send(id, QStringLiteral("Subject: hello\rbody"), to, nullptr, nullptr, extras,
                        folderAfterSend);
    }
    qint64 now() const { return context.fakeClock.utcSeconds(); }
    // Control mail of kind that Ben's node passes on from from, written by orig unless empty.
    std::shared_ptr<TQmessage> controlMail(const QString& kind, const QString& from,
                                           const QString& orig) {
        auto mail = fromBen(QStringLiteral("msg"));
        mail->set(QStringLiteral("id"), QStringLiteral("r%1").arg(++m_mails));
        mail->set(QStringLiteral("from"), from);
        mail->set(QStringLiteral("VKtype"), QStringLiteral("ctrl"));
        mail->set(QStringLiteral("VKctrlType"), kind);
        if (!orig.isEmpty()) {
            mail->set(QStringLiteral("orig"), orig);
        }
        return mail;
    }
    // A merging name list written by author.
    std::shared_ptr<TQmessage> nameList(const QString& author,
                                        const std::vector<std::shared_ptr<TQdestination>>& users) {
        aHash list;
        for (const auto& user : users) {
            list.set(user->name, Variant(user));
        }
        auto mail = controlMail(QStringLiteral("settings"), author, author);
        mail->set(QStringLiteral("VKnameList"),
                  CRLFstuff::CRLFencoder(hashStuff::serializeHash(list)));
        mail->set(QStringLiteral("VKnameList+"), Variant(true));
        return mail;
    }

    RecordingMessengerClient client;
    std::shared_ptr<TQmessenger> messenger;
};

} // namespace pax::testing
