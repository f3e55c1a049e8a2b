#include "net/NX5endpoint.h"
#include "net/NX5listener.h"
#include "net/TCPIPaddress.h"
#include "tests/net/NetLogCapture.h"
#include "tests/net/SocketFakes.h"

#include <QCoreApplication>
#include <QDir>
#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace pax {
namespace {

using testing::eventually;
using testing::RecordingEndpointClient;
using testing::RecordingListenerClient;

// A listener on 127.0.0.2 (port chosen by the system) that nodes on 127.0.0.1 connect to.
class SocketLayerTest : public ::testing::Test {
protected:
    // Port 0 lets the system choose, so tests ask serverPort() for the number. The server is
    // declared last and therefore goes first, while its context and client still exist.
    SocketLayerTest()
        : serverContext(QHostAddress(QStringLiteral("127.0.0.2"))),
          listenerClient(std::make_shared<RecordingListenerClient>()),
          server(std::make_unique<NX5listener>(listenerClient, 0, serverContext)) {}

    // An outgoing endpoint from 127.0.0.1 to the listener, opened.
    std::shared_ptr<endpoint> connectTo(const std::shared_ptr<RecordingEndpointClient>& client) {
        // The address object ends with this call; the endpoint it made lives on through the shared
        // pointer.
        TCPIPaddress address(QStringLiteral("127.0.0.2"), server->serverPort(), clientContext);
        auto made = address.makeEndpoint(client, 1024, 64000);
        // Only starts the connection: the outcome is reported later, from the event loop.
        made->open();
        return made;
    }

    // A port on which nothing listens.
    static quint16 closedPort() {
        // The system hands out a free port, and the probe gives it up again when it is destroyed
        // on return.
        QTcpServer probe;
        probe.listen(QHostAddress(QStringLiteral("127.0.0.1")), 0);
        return probe.serverPort();
    }

    testing::NetLogCapture net;
    testing::FakeNetContext clientContext;
    testing::FakeNetContext serverContext;
    std::shared_ptr<RecordingListenerClient> listenerClient;
    std::unique_ptr<NX5listener> server;
};

TEST_F(SocketLayerTest, AnEndpointConnectsFromItsBindAddressAndIsAnnouncedToTheListenersClient) {
    ASSERT_TRUE(server->isListening());
    auto client = std::make_shared<RecordingEndpointClient>();
    TCPIPaddress address(QStringLiteral("127.0.0.2"), server->serverPort(), clientContext);
    auto outgoing = address.makeEndpoint(client, 2048, 2048);
    EXPECT_EQ(outgoing, std::static_pointer_cast<endpoint>(address.lastEndpoint()));
    EXPECT_EQ(outgoing->getAddress(), "127.0.0.2") << "not connected: the address it was made with";
    // Does not follow the 2048 passed to makeEndpoint above.
    EXPECT_EQ(outgoing->getMaxSendSize(), 128000);
    const qint32 label = outgoing->label().toInt();
    EXPECT_TRUE(label >= 0 && label <= 1000);
    EXPECT_TRUE(client->events.isEmpty());

    outgoing->open();
    EXPECT_TRUE(client->events.isEmpty()) << "events only come from the event loop";
    // The two sides learn of the connection in separate events, so each is waited for on its own.
    ASSERT_TRUE(eventually([&] { return listenerClient->accepted.size() == 1; }));
    ASSERT_TRUE(eventually([&] { return client->events == QStringList{"connected"}; }));
    const auto& accepted = listenerClient->accepted.front();
    EXPECT_EQ(accepted->getAddress(), "127.0.0.1");
    // The log names its source by the endpoint's label and the method, which tells the two ends
    // apart.
    EXPECT_TRUE(net.has(accepted->label() + " NX5endpoint:connected",
                        "connection requested from: 127.0.0.1"));
    EXPECT_TRUE(net.has(outgoing->label() + " NX5endpoint:connected", "connected to: 127.0.0.2"));
}

// An address given as digits gets a plain socket's endpoint, a host name the toolkit socket's;
// both report an exchange alike.
TEST_F(SocketLayerTest, BothKindsOfOutgoingEndpointReportAnExchangeAlike) {
    using Make = std::function<std::shared_ptr<endpoint>(std::shared_ptr<endpointClient>)>;
    const quint16 port = server->serverPort();
    const std::pair<const char*, Make> kinds[] = {
        {"plain socket",
         [&](std::shared_ptr<endpointClient> client) {
             return TCPIPaddress(QStringLiteral("127.0.0.2"), port, clientContext)
                 .makeEndpoint(std::move(client), 1024, 64000);
         }},
        {"toolkit socket", [&](std::shared_ptr<endpointClient> client) {
             // Created directly, the toolkit endpoint takes the same numeric address as the other
             // kind, so both run against the same listener.
             return NX5endpoint::create(std::move(client), QStringLiteral("127.0.0.2"), port,
                                        clientContext);
         }}};
    // Never opened and without a client: only the type of the endpoint is of interest.
    const auto made = [&](const QString& address) {
        return TCPIPaddress(address, port, clientContext).makeEndpoint(nullptr, 1024, 64000);
    };
    EXPECT_EQ(dynamic_cast<NX5endpoint*>(made(QStringLiteral("127.0.0.2")).get()), nullptr);
    EXPECT_NE(dynamic_cast<NX5endpoint*>(made(QStringLiteral("localhost")).get()), nullptr);
    for (const auto& [kind, make] : kinds) {
        SCOPED_TRACE(kind);
        // Drops the first round's connection, so that front() below is the one made in this round.
        listenerClient->accepted.clear();
        listenerClient->clients.clear();
        auto sender = std::make_shared<RecordingEndpointClient>();
        sender->onConnected = [](endpoint& e) { e.dowrite("ping\r\n.\r\n"); };
        const auto outgoing = make(sender);
        outgoing->open();
        EXPECT_TRUE(sender->events.isEmpty()) << "events only come from the event loop";
        // The list is empty until the connection is accepted, so front() may only be read after
        // that check.
        ASSERT_TRUE(eventually([&] {
            return !listenerClient->clients.empty() &&
                   listenerClient->clients.front()->received == "ping\r\n.\r\n";
        }));
        EXPECT_EQ(outgoing->getAddress(), "127.0.0.2");
        listenerClient->accepted.front()->dowrite("+\r\n.\r\n");
        listenerClient->accepted.front()->closeConnection();
        ASSERT_TRUE(eventually([&] { return sender->ended(); }));
        // The reply is written only after the whole request has arrived, so sendComplete is
        // expected ahead of data.
        EXPECT_EQ(sender->events,
                  (QStringList{"connected", "sendComplete", "data", "disconnected"}));
        EXPECT_EQ(sender->received, "+\r\n.\r\n");
        // "ping\r\n.\r\n" is 4 + 2 + 1 + 2 = 9 bytes.
        EXPECT_EQ(sender->sent, 9);
    }
}

// The reply written inside the data event and the close after it are reported once that event is
// over, in order, and the peer gets both.
TEST_F(SocketLayerTest, AnAcceptedConnectionAnswersInsideItsDataEventAndReportsAfterIt) {
    // Without this the accepted endpoint would get a client at once; here the test attaches its
    // own before anything is sent.
    listenerClient->attachClients = false;
    auto sender = std::make_shared<RecordingEndpointClient>();
    auto outgoing = connectTo(sender);
    ASSERT_TRUE(eventually([&] { return listenerClient->accepted.size() == 1; }));
    auto receiver = std::make_shared<RecordingEndpointClient>();
    // Captured by reference: a copy of the shared pointer kept inside the receiver would make it
    // own itself, and it would never be freed.
    receiver->onData = [&receiver](endpoint& e) {
        e.dowrite("+\r\n.\r\n");
        e.closeConnection();
        // Not even "data" is there yet, as the recorder notes that event after this handler has
        // run.
        EXPECT_TRUE(receiver->events.isEmpty()) << "nothing reported inside the calls";
    };
    listenerClient->accepted.front()->setClient(receiver);
    // The write below needs an open connection, so the sender must have heard of it first.
    ASSERT_TRUE(eventually([&] { return sender->events == QStringList{"connected"}; }));
    outgoing->dowrite("ping\r\n.\r\n");

    ASSERT_TRUE(eventually([&] { return receiver->ended() && sender->ended(); }));
    EXPECT_EQ(receiver->events, (QStringList{"data", "sendComplete", "disconnected"}));
    // "+\r\n.\r\n" is 1 + 2 + 1 + 2 = 6 bytes.
    EXPECT_EQ(receiver->sent, 6);
    EXPECT_EQ(sender->received, "+\r\n.\r\n");
    EXPECT_EQ(sender->events.back(), "disconnected");
}

TEST_F(SocketLayerTest, LastBytesBeforeACloseAreOfferedBeforeTheClose) {
    listenerClient->attachClients = false;
    auto sender = std::make_shared<RecordingEndpointClient>();
    // Write and close come in one go, with no wait for the bytes to leave; the close must not
    // overtake them.
    sender->onConnected = [](endpoint& e) {
        e.dowrite("last words");
        e.closeConnection();
    };
    auto outgoing = connectTo(sender);
    ASSERT_TRUE(eventually([&] { return listenerClient->accepted.size() == 1; }));
    auto receiver = std::make_shared<RecordingEndpointClient>();
    // The receiver leaves the bytes where they are, so the endpoint still holds them when the
    // close arrives.
    receiver->readOnData = false;
    listenerClient->accepted.front()->setClient(receiver);

    ASSERT_TRUE(eventually([&] { return receiver->ended(); }));
    ASSERT_GE(receiver->events.size(), 2);
    // Only the last two events are fixed; how many came before is left open. "last words" has 10
    // bytes, all still unread just before the close is reported.
    EXPECT_EQ(receiver->events.mid(receiver->events.size() - 2),
              (QStringList{"unread:10", "disconnected"}));
    // The bytes stay readable after the connection has ended.
    EXPECT_EQ(listenerClient->accepted.front()->ReadAll(), "last words");
    EXPECT_EQ(listenerClient->accepted.front()->getAddress(), "127.0.0.1")
        << "a closed accepted connection still names its peer";

    ASSERT_TRUE(eventually([&] { return sender->ended(); }));
    EXPECT_EQ(sender->events, (QStringList{"connected", "sendComplete", "disconnected"}))
        << "its own close is reported as a close";
}

TEST_F(SocketLayerTest, ARefusedConnectionReportsUnreachable) {
    auto client = std::make_shared<RecordingEndpointClient>();
    TCPIPaddress address(QStringLiteral("127.0.0.1"), closedPort(), clientContext);
    auto outgoing = address.makeEndpoint(client, 1024, 64000);
    outgoing->open();
    // ended() holds after an error as well as after a disconnect.
    ASSERT_TRUE(eventually([&] { return client->ended(); }));
    // The error stands alone: no "connected" before it and no "disconnected" after it.
    EXPECT_EQ(client->events, QStringList{"error:103"});
    EXPECT_TRUE(net.has(outgoing->label() + " NX5endpoint:error", "lastErrorCode = 103"));
}

// Opens files until the process may open no more, within a lowered limit; the files go and the
// limit is as it was when it ends.
class FileDescriptorsUsedUp {
public:
    // Saves the limit, lowers it to a little above the descriptors found in use, then opens
    // /dev/null until open fails.
    FileDescriptorsUsedUp() {
        getrlimit(RLIMIT_NOFILE, &m_limit);
        int highest = 0;
        // On Linux this directory has an entry for each open descriptor, named by its number.
        for (const QString& name : QDir(QStringLiteral("/proc/self/fd"))
                                       .entryList(QDir::AllEntries | QDir::NoDotAndDotDot)) {
            highest = std::max(highest, name.toInt());
        }
        rlimit lowered = m_limit;
        // The limit is one more than the highest number allowed: if 40 is the highest found, it
        // becomes 104 and descriptors up to 103 can be opened. The minimum makes sure that the
        // limit is never raised. Without the lowering, the loop below might have to open a very
        // large number of files.
        lowered.rlim_cur = std::min<rlim_t>(m_limit.rlim_cur, rlim_t(highest) + 64);
        setrlimit(RLIMIT_NOFILE, &lowered);
        // open takes the lowest free number, so gaps below the highest one are filled too and
        // nothing is left when it fails.
        for (int fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC); fd >= 0;
             fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC)) {
            m_files.push_back(fd);
        }
    }
    ~FileDescriptorsUsedUp() {
        for (const int fd : m_files) {
            ::close(fd);
        }
        setrlimit(RLIMIT_NOFILE, &m_limit);
    }
    // A copy would close the same descriptors a second time, when the numbers may already belong
    // to other files.
    FileDescriptorsUsedUp(const FileDescriptorsUsedUp&) = delete;
    FileDescriptorsUsedUp& operator=(const FileDescriptorsUsedUp&) = delete;

private:
    // The limit as it was found, put back by the destructor.
    rlimit m_limit{};
    std::vector<int> m_files;
};

TEST_F(SocketLayerTest, WithoutFileDescriptorsOnlyTheConnectionsThatNeedOneFailOrWait) {
    QTcpSocket peer; // connected by the system before the descriptors run out, not yet accepted
    peer.bind(QHostAddress(QStringLiteral("127.0.0.3")));
    peer.connectToHost(QHostAddress(QStringLiteral("127.0.0.2")), server->serverPort());
    // The system completes the connection while it sits in the listener's queue; accepting it
    // needs a turn of the event loop and one more descriptor.
    ASSERT_TRUE(peer.waitForConnected(5000));
    {
        // Holds all descriptors until the end of this block. The peer above already has its own;
        // the endpoint below cannot get one.
        const FileDescriptorsUsedUp usedUp;
        auto client = std::make_shared<RecordingEndpointClient>();
        const auto outgoing = connectTo(client);
        ASSERT_TRUE(eventually([&] { return client->ended(); }));
        EXPECT_EQ(client->events, QStringList{"error:107"}) << "that one connection fails";
        ASSERT_TRUE(eventually([&] {
            return net.has("NX5listener", "out of file descriptors, a connection waits to be "
                                          "accepted");
        }));
        // The peer's connection is still queued, neither accepted nor dropped.
        EXPECT_TRUE(listenerClient->accepted.empty());
    }
    // Nothing prompts the listener here: it has to try again by itself once the block has released
    // the descriptors.
    ASSERT_TRUE(eventually([&] { return listenerClient->accepted.size() == 1; }))
        << "accepted once descriptors are free again";
    EXPECT_TRUE(listenerClient->errors.empty()) << "the listener itself never failed";
    EXPECT_TRUE(server->isListening());
}

TEST_F(SocketLayerTest, AWriteGoesOutWithProgressAndOneSendComplete) {
    auto sender = std::make_shared<RecordingEndpointClient>();
    // More than twice the 128000 that an endpoint gives as its send size, so one write has to
    // cover several such portions.
    const QByteArray data(300000, 'x');
    sender->onConnected = [&data](endpoint& e) {
        e.dowrite(data);
        // Stays at 128000 with 300000 bytes just queued, so it does not tell how much is still
        // waiting to go out.
        EXPECT_EQ(e.getSpaceInOutputBuffer(), 128000) << "whatever is queued";
    };
    auto outgoing = connectTo(sender);
    ASSERT_TRUE(eventually([&] { return sender->events.contains("sendComplete"); }));
    // The sum of the progress reports matches the bytes written, none missing and none counted
    // twice.
    EXPECT_EQ(sender->sent, data.size());
    EXPECT_EQ(sender->events.count("sendComplete"), 1);
    // The sender may be done while the other side is still reading, so the arrival is waited for
    // separately.
    ASSERT_TRUE(eventually([&] {
        return !listenerClient->clients.empty() &&
               listenerClient->clients.front()->received.size() == data.size();
    }));
}

TEST_F(SocketLayerTest, AnAbortedEndpointReportsNothingMoreAndThePeerSeesTheClose) {
    auto sender = std::make_shared<RecordingEndpointClient>();
    auto outgoing = connectTo(sender);
    // Both ends must be up before the abort, or the peer would have no close to report.
    ASSERT_TRUE(eventually([&] { return !listenerClient->clients.empty(); }));
    ASSERT_TRUE(eventually([&] { return sender->events == QStringList{"connected"}; }));
    outgoing->abortConnection();
    ASSERT_TRUE(eventually([&] { return listenerClient->clients.front()->ended(); }));
    EXPECT_EQ(listenerClient->clients.front()->events.back(), "disconnected");
    // Checked after the peer has seen the close, when a late event on the aborting side would have
    // had time to show.
    EXPECT_EQ(sender->events, QStringList{"connected"});
}

TEST_F(SocketLayerTest, EventsWithoutAClientAreLoggedAndDropped) {
    listenerClient->attachClients = false;
    // Neither end has a client, so each event can be seen in the log alone.
    auto outgoing = connectTo(nullptr);
    ASSERT_TRUE(eventually([&] {
        return net.has(outgoing->label() + " NX5endpoint:connected",
                       "connected with nil client!!!");
    }));
    outgoing->dowrite("hello");
    ASSERT_TRUE(eventually([&] { return listenerClient->accepted.size() == 1; }));
    const QString accepted = listenerClient->accepted.front()->label();
    // Waits for the data to be logged before closing, so that the two events are seen one after
    // the other.
    ASSERT_TRUE(eventually([&] {
        return net.has(accepted + " NX5endpoint:dataAvailable",
                       "Data available with nil client!!!");
    }));
    outgoing->closeConnection();
    ASSERT_TRUE(eventually([&] {
        return net.has(accepted + " NX5endpoint:error",
                       "disconnected from 127.0.0.1 with nil client");
    }));
}

TEST_F(SocketLayerTest, AFailingClientEndsItsConnectionOnlyAndIsLogged) {
    listenerClient->attachClients = false;
    auto sender = std::make_shared<RecordingEndpointClient>();
    sender->onConnected = [](endpoint& e) { e.dowrite("trigger"); };
    auto outgoing = connectTo(sender);
    ASSERT_TRUE(eventually([&] { return listenerClient->accepted.size() == 1; }));
    auto failing = std::make_shared<RecordingEndpointClient>();
    // The exception leaves the client's handler in the middle of the data event; the endpoint has
    // to catch it and turn it into an error for this connection.
    failing->onData = [](endpoint&) { throw std::out_of_range("bad input"); };
    const auto accepted = listenerClient->accepted.front();
    accepted->setClient(failing);

    ASSERT_TRUE(eventually([&] { return failing->ended(); }));
    // "data" is missing because the handler threw before the recorder could note it.
    EXPECT_EQ(failing->events, QStringList{"error:100"});
    // A std::out_of_range is logged under the name OutOfBoundsException, followed by its own text.
    EXPECT_TRUE(net.has(accepted->label() + " NX5endpoint:DataAvailable",
                        "OutOfBoundsException in " + accepted->label() +
                            " NX5endpoint:DataAvailable:  bad input"));
    ASSERT_TRUE(eventually([&] { return sender->ended(); }));
    // The failed connection has given its slot back.
    EXPECT_EQ(server->connectedCount(), 0);
}

TEST_F(SocketLayerTest, AtMostTenConnectionsAreOpenAndTheNextWaits) {
    // No clients are attached, so the connections stay idle and hold their slots.
    listenerClient->attachClients = false;
    std::vector<std::unique_ptr<QTcpSocket>> peers;
    for (int i = 0; i < 11; ++i) {
        peers.push_back(std::make_unique<QTcpSocket>());
        peers.back()->connectToHost(QHostAddress(QStringLiteral("127.0.0.2")),
                                    server->serverPort());
    }
    ASSERT_TRUE(eventually([&] { return listenerClient->accepted.size() == 10; }));
    // The eleventh has connected at the system's level, yet is not handed out.
    ASSERT_TRUE(
        eventually([&] { return peers.back()->state() == QAbstractSocket::ConnectedState; }));
    // One more turn of the event loop gives the listener the chance to hand out an eleventh
    // connection, which it must not take.
    QCoreApplication::processEvents();
    EXPECT_EQ(listenerClient->accepted.size(), 10u);
    EXPECT_EQ(server->connectedCount(), 10);

    peers.front()->disconnectFromHost();
    // accepted counts every connection handed out so far, closed ones included: the eleventh entry
    // is the one that waited for the slot just freed.
    ASSERT_TRUE(eventually([&] { return listenerClient->accepted.size() == 11; }));
}

TEST(NX5listener, ListensAtOnceAndAgainAfterStopOnItsCurrentPort) {
    testing::NetLogCapture net;
    testing::FakeNetContext context;
    auto client = std::make_shared<RecordingListenerClient>();
    // The constructor already listens; no further call is needed.
    NX5listener first(client, 0, context);
    ASSERT_TRUE(first.isListening());
    const quint16 port = first.serverPort();
    EXPECT_EQ(first.getLocalIPaddress(), "127.0.0.1");

    testing::FakeNetContext other(QHostAddress(QStringLiteral("127.0.0.2")));
    NX5listener sameportElsewhere(client, port, other);
    EXPECT_TRUE(sameportElsewhere.isListening()) << "each node binds its own 127.0.0.x";

    first.stop();
    EXPECT_FALSE(first.isListening());
    // The listener was made with port 0, so it is given its actual number here and comes back
    // under the port that others know.
    first.setPort(port);
    first.starterGo();
    EXPECT_TRUE(first.isListening());
    EXPECT_EQ(first.serverPort(), port);
}

TEST(NX5listener, AnErrorIsLoggedAndReportedWithItsSource) {
    testing::NetLogCapture net(3);
    testing::FakeNetContext context;
    auto client = std::make_shared<RecordingListenerClient>();
    NX5listener first(client, 0, context);
    // Same address and same port as the first, so it cannot bind.
    NX5listener second(client, first.serverPort(), context);
    EXPECT_TRUE(client->errors.empty()) << "reported from the event loop, not the constructor";
    ASSERT_TRUE(eventually([&] { return !client->errors.empty(); }));
    EXPECT_EQ(client->errors, std::vector<qint32>{105});
    // Both listeners share one client, which can only tell them apart by the source passed with
    // the error.
    EXPECT_EQ(client->errorSources.front(), &second);
    EXPECT_TRUE(net.has("NX5listener", "error: 105"));
}

} // namespace
} // namespace pax
