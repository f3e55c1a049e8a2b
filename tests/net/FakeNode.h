#pragma once

// Stand-ins for the node, its directory and the application as the message and connection layer
// sees them. Header-only so the fuzz targets and benchmarks can use them too.

#include "core/TextCompare.h"
#include "net/TQconnQueue.h"
#include "net/TQdirectory.h"
#include "net/TQencryptionStandard.h"
#include "net/TQfreshMessages.h"
#include "net/TQmessage.h"
#include "net/TQnodeClient.h"
#include "net/TQnodeServices.h"
#include "net/TQreceiveConn.h"
#include "net/TQsendSlots.h"
#include "net/helloPacket.h"
#include "tests/support/FakeClock.h"

#include <QHash>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

namespace pax::testing {

// Makes "std" crypters keyed by netPass, as the application does; any other type is unknown.
class FakeNodeClient : public TQnodeClient {
public:
    std::shared_ptr<TQencryption> TQnodeClientMakeCrypter(const QString& type,
                                                          QString& error) override {
        askedTypes.append(type);
        if (type == QStringLiteral("std")) {
            return std::make_shared<TQencryptionStandard>(netPass);
        }
        error = giveNoReason ? QString() : QStringLiteral("unknown encryption type");
        return nullptr;
    }

    QString netPass = QStringLiteral("workgroup secret");
    bool giveNoReason = false;
    QStringList askedTypes;
};

// Writes down every sighting, every user marked unavailable and every save.
class FakeDirectory : public TQdirectory {
public:
    struct Sighting {
        QString name, address;
        bool available;
        QString platform, version, flags;
        bool touch;
    };
    void addTCPIP(const QString& name, const QString& address, bool available,
                  const QString& platform, const QString& version, const QString& flags,
                  bool touch) override {
        sightings.push_back({name, address, available, platform, version, flags, touch});
    }
    bool isHeldElsewhere(const QString& name, const QString& address) const override {
        const auto held = heldAt.constFind(foldedKey(name));
        return held != heldAt.cend() && *held != address;
    }
    void setUnavailable(const QString& name) override { unavailable.append(name); }
    bool save() override {
        ++saves;
        return true;
    }
    // Counted as a save: the real directory only defers and merges them.
    void saveSoon() override { ++saves; }

    std::vector<Sighting> sightings;
    QHash<QString, QString> heldAt; // by folded name: where a user is available
    QStringList unavailable;
    int saves = 0;
};

class FakeNode : public TQnodeServices {
public:
    using Receiver = std::function<QString(TQmessage&)>;

    FakeNode() {
        receivers.insert(QStringLiteral("msg"), [](TQmessage&) { return QString(); });
    }

    QString myname() const override { return name; }
    QString version() const override { return programVersion; }
    QString myFlags() const override { return flags; }
    qint32 port() const override { return nodePort; }
    QString attachmentsFolder() const override { return attachments; }
    std::shared_ptr<Files> files() const override { return fileSystem; }
    std::shared_ptr<TQencryption> crypter() const override { return nodeCrypter; }
    void setCrypter(std::shared_ptr<TQencryption> crypter) override {
        nodeCrypter = std::move(crypter);
    }
    TQnodeClient* nodeClient() const override { return client; }
    std::shared_ptr<TQconnQueue> sendQ() const override { return queue; }
    TQsendSlots& sendSlots() const override { return *slots; }
    TQdirectory* destinations() const override { return directory; }
    TQfreshMessages& freshMessages() const override { return *fresh; }
    const Clock& clock() const override { return *clockInUse; }

    // Answers as the node does: "no type!", a ping with the hello packet, "bye" and "delname"
    // with OK, registered types (by folded name) with their receiver's text.
    void handleMessage(TQreceiveConn& connection,
                       const std::shared_ptr<TQmessage>& message) override {
        handled.push_back(message);
        if (!message->defined(QStringLiteral("type"))) {
            connection.returnError(QStringLiteral("no type!"));
            return;
        }
        const QString type = message->get(QStringLiteral("type")).toText();
        if (textEquals(type, QStringLiteral("ping"))) {
            connection.returnResult(helloPacket(*this).packet());
        } else if (textEquals(type, QStringLiteral("bye")) ||
                   textEquals(type, QStringLiteral("delname"))) {
            connection.returnOK();
        } else if (const auto receiver = receivers.find(foldedKey(type));
                   receiver != receivers.end()) {
            connection.returnResult((*receiver)(*message));
        } else {
            connection.returnError(QStringLiteral("unknown message type"));
        }
    }

    QString name = QStringLiteral("Ann");
    QString programVersion = QStringLiteral("2.1");
    QString flags = QStringLiteral("s");
    qint32 nodePort = 23142;
    QString attachments;
    std::shared_ptr<Files> fileSystem = defaultFiles();
    std::shared_ptr<TQencryption> nodeCrypter;
    TQnodeClient* client = nullptr;
    std::shared_ptr<TQconnQueue> queue = std::make_shared<TQconnQueue>();
    std::shared_ptr<TQsendSlots> slots = std::make_shared<TQsendSlots>();
    std::shared_ptr<TQfreshMessages> fresh = std::make_shared<TQfreshMessages>();
    TQdirectory* directory = nullptr;
    FakeClock fakeClock;
    const Clock* clockInUse = &fakeClock;
    QHash<QString, Receiver> receivers; // by folded type
    std::vector<std::shared_ptr<TQmessage>> handled;
};

} // namespace pax::testing
