// One node that finds its peers by Bonjour alone (no UDP, no scans), run inside a test host.
// usage: bonjourPeer NAME FOLDER PEER PEER-ADDRESS (leave|stay)
// Prints "found" once PEER is available at PEER-ADDRESS. With leave it then closes its listening
// side (withdrawing its service) and ends; with stay it prints "gone" and ends once PEER is
// unavailable again. Exit 1 after 60 s without that.

#include "core/randomGetter.h"
#include "net/TQnetContext.h"
#include "net/TQnodeClient.h"
#include "net/TQserver.h"
#include "node/QtNetworkInformation.h"
#include "node/TQdestinationList.h"
#include "node/TQnode.h"
#include "node/TQnodeContext.h"
#include "node/TQnodeServerFactory.h"
#include "node/dnssdAdapterFactory.h"
#include "node/nodeLayer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTimer>

#include <cstdio>

namespace {

using namespace pax;

class PeerContext : public TQnodeContext, public TQnetContext {
public:
    TQnetContext& netContext() override { return *this; }
    preferences* identity() override { return nullptr; }
    std::shared_ptr<const networkInformation> machineNetwork() const override { return m_network; }
    const Clock& clock() const override { return SystemClock::instance(); }
    randomGetter& myRandomGetter() override { return m_random; }
    QHostAddress bindAddress() const override { return QHostAddress(); }

private:
    std::shared_ptr<QtNetworkInformation> m_network = std::make_shared<QtNetworkInformation>();
    randomGetter m_random{1};
};

class NoClient : public TQnodeClient {
public:
    std::shared_ptr<TQencryption> TQnodeClientMakeCrypter(const QString&, QString& error) override {
        error = QStringLiteral("no encryption here");
        return nullptr;
    }
};

void say(const char* line) {
    std::printf("%s\n", line);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 6) {
        say("usage: bonjourPeer NAME FOLDER PEER PEER-ADDRESS (leave|stay)");
        return 2;
    }
    const QString peer = args[3], peerAddress = args[4];
    const bool leave = args[5] == QLatin1String("leave");
    initializeNodeLayer(nullptr);

    TQnodeParameters params(args[1], QStringLiteral("2.0.1"));
    const QDir folder(args[2]);
    params.port = 23142;
    params.destListFile = folder.filePath(QStringLiteral("users"));
    params.deletedNameFile = folder.filePath(QStringLiteral("deleted names"));
    params.privateNotesFile = folder.filePath(QStringLiteral("notes"));
    PeerContext context;
    NoClient client;
    TQnode node(params, &client, context);
    dnssdAdapterFactory adapters;
    TQnodeServerFactory factory(node, context, adapters);
    const auto server = TQserver::create(params.port, node, false, true, factory, context);
    server->startListening();
    server->startBonjour(true);
    if (!server->bonjourHandler()) {
        say("no Bonjour");
        return 1;
    }

    bool found = false;
    bool closed = false;
    // Both peers share the parent of their folders: the staying peer marks there that it found
    // the leaving one.
    const QString peerFoundFlag = folder.absoluteFilePath(QStringLiteral("../peer-found"));
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        const auto entry = node.destinationList()->destination(peer);
        const bool there = entry && entry->isAvailable();
        if (!found && there && entry->TCPIPdest().ipAddr() == peerAddress) {
            found = true;
            say("found");
            if (!leave) {
                QFile(peerFoundFlag).open(QIODevice::WriteOnly); // lets the leaving peer go
            }
        } else if (found && leave && !closed && QFile::exists(peerFoundFlag)) {
            // Leaves only once the peer has seen us, or it would never see us go.
            closed = true;
            server->close();
            QTimer::singleShot(1000, &app, [] { QCoreApplication::exit(0); });
        } else if (found && !there && !leave) {
            say("gone");
            QCoreApplication::exit(0);
        }
    });
    poll.start(100);
    QTimer::singleShot(60000, &app, [] { QCoreApplication::exit(1); });
    const int result = app.exec();
    server->close();
    node.close();
    return result;
}
