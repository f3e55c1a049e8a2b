// Hands arbitrary text to a relaying messenger as the "VKnameList" set of a received "settings"
// mail from the server Ben, decoded and applied as a peer's list is: merged when the first byte is
// odd, replacing otherwise. Whatever the list holds, the handling ends without a report, the own
// entry stays as it was, the directory grows no further than its bound, and every entry it holds
// is a user record under a name that can be used.

#include "core/TextCompare.h"
#include "core/randomGetter.h"
#include "messenger/TQmessengerServer.h"
#include "net/TQmessage.h"
#include "net/TQserializableFactory.h"
#include "net/TQstuff.h"
#include "node/TQdestinationList.h"
#include "node/TQnode.h"
#include "node/TQnodeContext.h"
#include "tests/net/FakeNetContext.h"
#include "tests/net/FakeNode.h"
#include "tests/node/FakeNetworkInformation.h"
#include "tests/node/nodeParameters.h"

#include <QDir>
#include <QHostAddress>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

namespace {

using namespace pax;

void check(bool promise) {
    if (!promise) {
        std::abort();
    }
}

class Context : public TQnodeContext {
public:
    TQnetContext& netContext() override { return net; }
    preferences* identity() override { return nullptr; }
    std::shared_ptr<const networkInformation> machineNetwork() const override { return machine; }
    const Clock& clock() const override { return SystemClock::instance(); }

    testing::FakeNetContext net{QHostAddress(QStringLiteral("127.0.0.1"))};
    std::shared_ptr<testing::FakeNetworkInformation> machine =
        std::make_shared<testing::FakeNetworkInformation>();
};

// The closing step's scan would send; what it starts is not under test here.
class Messenger : public TQmessengerServer {
public:
    void scanNetwork() override {}

protected:
    friend class TQmessenger;
    using TQmessengerServer::TQmessengerServer;
};

// Oli's node and messenger, made once: the directory is set back before every input.
struct Receiver {
    Receiver() {
        const auto factory = TQNinitializeNetworking(nullptr);
        TQdestination::registerCreator(*factory);
        node = std::make_unique<TQnode>(
            testing::nodeParameters(QStringLiteral("Oli"), folder.path(), 23142), &client, context);
        messenger = TQmessenger::create<Messenger>(
            QDir(folder.path()).filePath(QStringLiteral("data")), *node, nullptr, random);
    }
    TQdestinationList& directory() { return *node->destinationList(); }
    void reset() {
        directory().clear();
        directory().setDefault(true);
        for (const char* name : {"Ben", "Cal"}) {
            directory().addTCPIP(QString::fromLatin1(name), QStringLiteral("127.0.0.2"), true,
                                 QString(), QStringLiteral("2.0.1"), QString(), true);
        }
        directory().destination(QStringLiteral("Ben"))->flags = QStringLiteral("s");
    }

    QTemporaryDir folder;
    Context context;
    testing::FakeNodeClient client;
    randomGetter random{1};
    std::unique_ptr<TQnode> node;
    std::shared_ptr<Messenger> messenger;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Receiver oli;
    if (size == 0) {
        return 0;
    }
    oli.reset();
    const auto own = oli.directory().destination(QStringLiteral("Oli"));
    const QString ownRecord = own->serialize();

    TQmessage mail;
    mail.set(QStringLiteral("id"), QStringLiteral("1"));
    mail.set(QStringLiteral("VKtype"), QStringLiteral("ctrl"));
    mail.set(QStringLiteral("VKctrlType"), QStringLiteral("settings"));
    mail.set(QStringLiteral("VKnameList"),
             QString::fromUtf8(reinterpret_cast<const char*>(data) + 1, qsizetype(size - 1)));
    if (data[0] & 1) {
        mail.set(QStringLiteral("VKnameList+"), true);
    }
    mail.set(QStringLiteral("orig"), QStringLiteral("Ben"));
    const TQreceiverReply reply =
        oli.messenger->TQreceiverClientReceiveMessage(mail, QStringLiteral("msg"), false, true);
    check(!reply.refused() && reply.result.isEmpty());

    TQdestinationList& directory = oli.directory();
    check(directory.destination(QStringLiteral("Oli")) == own && own->serialize() == ownRecord);
    check(directory.len() <= TQmessengerServer::kMaxListedUsers);
    for (qsizetype i = 0; i < directory.len(); ++i) {
        QString name;
        Variant value;
        directory.nthPair(i, name, value);
        const auto user = value.objectAs<TQdestination>();
        check(user && TQmessengerServer::isUsableName(name) && textEquals(user->name, name));
    }
    return 0;
}
