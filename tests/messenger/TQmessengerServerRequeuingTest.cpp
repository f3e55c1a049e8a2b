/*
 * Tests how a relaying messenger reacts when users come and go: it pushes its name list, asks
 * servers for theirs and routes waiting messages anew. A subclass writes the pushes and requests
 * down instead of performing them, and can be made to throw from the push or from routing. Most
 * tests arrange availability without a report, clear the records, cause one event and then compare
 * the requests, the opened connections, the stored message and the log. Connections and log lines
 * outlast the clearing, so their counts are taken as differences or include earlier ones.
 */
#include "messenger/TQmessengerServer.h"
#include "tests/messenger/MessengerFixture.h"
#include "tests/node/RecordingStatusClient.h"

namespace pax {
namespace {

// A relaying messenger that writes down the name-list pushes and requests it is asked for.
class RecordingServer : public TQmessengerServer {
public:
    RecordingServer(const QString& dataFolder, TQnode& node, TQmessengerClient* client,
                    randomGetter& random)
        : TQmessengerServer(dataFolder, node, client, random) {}

    // Writes "push 0 Ben" when servers are included and Ben is left out. With an empty name the
    // entry ends in a blank, as in "push 0 ", and the expected lists must keep it.
    void sendEntireNameList(bool leaveOutServers, const QString& nameLeftOut) override {
        if (failPush) {
            throw std::runtime_error("push failed");
        }
        asked.append(QStringLiteral("push %1 %2").arg(leaveOutServers).arg(nameLeftOut));
    }
    // The request ID comes last, so a request without one ends in a blank: "ask VKnameList+ S ".
    void sendControlMailReqSettings(const QString& sets, const QStringList& recipients,
                                    const QString& requestID) override {
        asked.append(QStringLiteral("ask %1 %2 %3").arg(sets, recipients.join(u';'), requestID));
    }

    QStringList shouldForward(const TQmessage& message, const QStringList& recipients,
                              std::optional<Dictionary>& forwardMap) override {
        if (failRouting) {
            throw std::runtime_error("routing failed");
        }
        return TQmessengerServer::shouldForward(message, recipients, forwardMap);
    }

    QStringList asked;
    bool failPush = false;
    bool failRouting = false;
};

// Oli's node with the recording messenger; every user is made by hand, with the via-server key
// "s" naming the server he was heard of through.
class RequeuingFixture : public testing::MessengerFixture {
protected:
    RequeuingFixture() {
        auto params = testing::nodeParameters(QStringLiteral("Oli"), folder.path(), 23142);
        params.realSendToSelf = false;
        node->setParams(params);
        // Oli gets a sighting time, as user() gives one to those it makes. The messenger created
        // next replaces the inherited one, so both pointers lead to the same object.
        entry(QStringLiteral("Oli"))->lastTimeSeenByMe = double(now());
        server = TQmessenger::create<RecordingServer>(dataFolder(), *node, &client, random);
        messenger = server;
    }

    void user(const QString& name, bool available, const QString& flags = QString(),
              const QString& via = QString(), bool seen = true) {
        directory().addTCPIP(name, QStringLiteral("127.0.2.%1").arg(++m_hosts), available,
                             QString(), QString(), flags, true);
        const auto made = entry(name);
        // With seen false the time stays 0: the user is known by name but has not been seen by
        // this node itself.
        made->lastTimeSeenByMe = seen ? double(now()) : 0;
        made->TCPIPdest().setAvailable(available);
        if (!via.isEmpty()) {
            made->setData(QStringLiteral("s"), via);
        }
    }
    // Quietly, as a test arranges the world before the report it makes.
    void setAvailable(const QString& name, bool available) {
        entry(name)->TCPIPdest().setAvailable(available);
    }
    // As the connection layer reports it: the user is unavailable first, then the send failed.
    void connectionFailed(const QString& id, const QString& name) {
        directory().setUnavailable(name);
        messenger->TQsenderClientFinished(nullptr, id, name,
                                          QStringLiteral("unable to establish TCP/IP connection"));
    }
    // Belongs after the set-up and before the event under test. It leaves queued() and the log
    // alone.
    void forget() {
        server->asked.clear();
        client.calls.clear();
    }
    std::shared_ptr<TQmessage> stored(const QString& id) {
        return messenger->messageStore().getM(id);
    }
    qsizetype requeueLines() const { return net.text().count(QStringLiteral(" re-queued")); }

    std::shared_ptr<RecordingServer> server;

private:
    int m_hosts = 0;
};

// --- availability reports ----------------------------------------------------------------------

struct ReportCase {
    const char* what;
    const char* name;
    // "1" is a user who came on-line and "2" one who went off-line; the test takes anything but
    // "1" as off-line.
    const char* status;
    bool serverNode, scanning;
    QStringList sends; // the connections opened by the report
    // Two messages wait, so a requeue shows as two log lines and its absence as none.
    bool requeued;     // every undelivered message routed anew
    QStringList asked; // pushes
};

// GoogleTest finds this overload through the parameter's namespace and prints the case name in
// place of raw bytes.
void PrintTo(const ReportCase& c, std::ostream* os) {
    *os << c.what;
}

class ReportTest : public RequeuingFixture, public ::testing::WithParamInterface<ReportCase> {};

// Ben is a plain user and S a server; both were off-line while m1 was sent to Ben and m2 to S,
// directly (from a server node), so both wait.
TEST_P(ReportTest, ReactsAsTheUserAndTheNodeAre) {
    const ReportCase& c = GetParam();
    setAvailable(QStringLiteral("Ben"), false);
    user(QStringLiteral("S"), false, QStringLiteral("s"));
    // As a server the node keeps both messages for the recipients themselves. The flag is taken
    // away again further down for the cases with a plain node.
    node->myFlagsSet(QStringLiteral("s"));
    send(QStringLiteral("m1"), {"Ben"});
    send(QStringLiteral("m2"), {"S"});
    ASSERT_TRUE(queued().isEmpty());
    if (!c.serverNode) {
        node->myFlagsClear(QStringLiteral("s"));
    }
    server->amScanning = c.scanning;
    const QString name = QString::fromLatin1(c.name);
    const bool cameOnline = QLatin1String(c.status) == QLatin1String("1");
    // The entry has to carry the new state before the report is made, since the report goes
    // straight to the messenger, past the directory.
    setAvailable(name, cameOnline);
    forget();
    const qsizetype before = requeueLines();

    // Oli's entry does carry the server flag, so the missing requeue in his case shows that he is
    // left out as the local user and not for lack of the flag.
    if (name == QLatin1String("Oli")) {
        ASSERT_TRUE(TQNhasNodeFlag(entry(name)->flags, QStringLiteral("s")));
    }

    server->destinationStatusChanged(name, QString::fromLatin1(c.status));

    QStringList sends = queued();
    sends.sort();
    EXPECT_EQ(sends, c.sends) << c.what;
    EXPECT_EQ(requeueLines() - before, c.requeued ? 2 : 0);
    EXPECT_EQ(server->asked, c.asked);
    EXPECT_TRUE(net.text().contains(name + (cameOnline ? " came on-line" : " went off-line")));
}

// Pushes stand in the rows where the node is a server and not scanning. A change of S in either
// direction requeues both messages, while Ben's return sends just m1. When S comes back to a plain
// node, m1 travels by way of S and m2 is for S itself, so both connections open to S.
INSTANTIATE_TEST_SUITE_P(
    Table, ReportTest,
    ::testing::Values(
        ReportCase{
            "a user back gets only his mail", "Ben", "1", false, false, {"m1>Ben"}, false, {}},
        ReportCase{"a user gone: only the push", "Ben", "2", true, false, {}, false, {"push 0 "}},
        // Its own mail goes out through the requeue, not once more on its own.
        ReportCase{"a server back, scanning", "S", "1", true, true, {"m2>S"}, true, {}},
        // Ben, seen here but off-line, is now reached through the server.
        ReportCase{"a server back to a client", "S", "1", false, false, {"m1>S", "m2>S"}, true, {}},
        ReportCase{"a server gone", "S", "2", true, false, {}, true, {"push 0 "}},
        ReportCase{
            "the local user is no server here", "Oli", "1", true, false, {}, false, {"push 0 "}}));

TEST_F(RequeuingFixture, AServerGoingTakesItsDependantsWithItInOneRefresh) {
    user(QStringLiteral("S"), true, QStringLiteral("s"));
    user(QStringLiteral("D1"), true, QString(), QStringLiteral("S"));
    user(QStringLiteral("D2"), true, QString(), QStringLiteral("s"));
    user(QStringLiteral("E"), true, QString(), QStringLiteral("T"));
    QStringList events;
    testing::RecordingStatusClient window(events);
    directory().registerDestinationStatusClient(&window);

    // A refresh with an empty name concerns the whole list, and just one is expected although two
    // dependants go with S.
    directory().setUnavailable(QStringLiteral("S"));

    // The messenger hears first, so the refresh comes before the window hears of the change.
    EXPECT_EQ(events, (QStringList{"refresh ", "changed S 2"}));
    EXPECT_FALSE(entry(QStringLiteral("D1"))->isAvailable());
    EXPECT_FALSE(entry(QStringLiteral("D2"))->isAvailable()) << "names match without case";
    EXPECT_TRUE(entry(QStringLiteral("E"))->isAvailable());
    EXPECT_TRUE(entry(QStringLiteral("Ben"))->isAvailable());
    EXPECT_FALSE(net.text().contains("D1 went off-line")) << "no line per dependant";
    // The window is a local object, so it must leave the directory before it is destroyed.
    directory().unregisterDestinationStatusClient(&window);
}

// --- refreshes ---------------------------------------------------------------------------------

TEST_F(RequeuingFixture, ARefreshAsksAnAvailableServerForItsListAndPushesFromAServer) {
    // Asking and pushing are decided separately. An available server is asked for its list
    // whatever the node is; a push needs a server node that is not scanning and a non-empty name,
    // which becomes the name left out. For S on a server node both happen, the request first.
    // "Nobody" is not in the directory and still causes a push.
    user(QStringLiteral("S"), true, QStringLiteral("s"));
    user(QStringLiteral("T"), false, QStringLiteral("s"));
    const struct {
        const char* name;
        bool serverNode, scanning;
        QStringList asked;
    } cases[] = {
        {"", true, false, {}},
        {"S", false, false, {"ask VKnameList+ S "}},
        {"S", true, false, {"ask VKnameList+ S ", "push 0 S"}},
        {"S", true, true, {"ask VKnameList+ S "}},
        {"T", false, false, {}},
        {"Ben", true, false, {"push 0 Ben"}},
        {"Nobody", true, false, {"push 0 Nobody"}},
    };
    for (const auto& c : cases) {
        if (c.serverNode) {
            node->myFlagsSet(QStringLiteral("s"));
        } else {
            node->myFlagsClear(QStringLiteral("s"));
        }
        server->amScanning = c.scanning;
        forget();
        server->destinationStatusRefresh(directory(), QString::fromLatin1(c.name));
        EXPECT_EQ(server->asked, c.asked) << c.name << c.serverNode << c.scanning;
    }
}

TEST_F(RequeuingFixture, ARenameRefreshesWithoutPushing) {
    node->myFlagsSet(QStringLiteral("s"));
    QStringList events;
    testing::RecordingStatusClient window(events);
    // A refresh of one user that arrives while the rename runs, as a later observer may ask.
    window.onEvent = [&] {
        // The comparison picks the refresh with an empty name, and the call goes to the messenger
        // rather than to the window, so it does not come back here.
        if (events.last() == QLatin1String("refresh ")) {
            server->destinationStatusRefresh(directory(), QStringLiteral("Bob"));
        }
    };
    directory().registerDestinationStatusClient(&window);
    forget();

    node->doChangeName(QStringLiteral("Ben"), QStringLiteral("Bob"), double(now()));
    EXPECT_TRUE(server->asked.isEmpty()) << server->asked.join(u',').toStdString();
    EXPECT_FALSE(node->changingName());
    // The same call pushes once the rename is over, so the silence before came from the rename and
    // not from the name or the node.
    server->destinationStatusRefresh(directory(), QStringLiteral("Bob"));
    EXPECT_EQ(server->asked, QStringList{"push 0 Bob"});
    directory().unregisterDestinationStatusClient(&window);
}

// --- requeuing ---------------------------------------------------------------------------------

TEST_F(RequeuingFixture, ARequeueFromAServerToItsNowDirectRecipientDropsTheServer) {
    user(QStringLiteral("S"), true, QStringLiteral("s"));
    user(QStringLiteral("D"), false);
    send(QStringLiteral("m1"), {"D"});
    // The map reads server, colon, recipient: D was off-line, so S was to carry the message on to
    // him.
    ASSERT_EQ(stored(QStringLiteral("m1"))->get("forward").toText(), "S:D");
    setAvailable(QStringLiteral("D"), true);
    forget();

    connectionFailed(QStringLiteral("m1"), QStringLiteral("S"));

    const auto onDisk = onDiskRecord(QStringLiteral("m1"));
    EXPECT_EQ(onDisk->stateOf(QStringLiteral("S")), -1);
    // The file says pending while memory says inProgress, so the open connection is known just to
    // the running program and the message still counts as undelivered on disk.
    EXPECT_EQ(onDisk->stateOf(QStringLiteral("D")), TQenvelopeDelivery::pending);
    EXPECT_EQ(record(QStringLiteral("m1"))->stateOf(QStringLiteral("D")),
              TQenvelopeDelivery::inProgress);
    const auto message = stored(QStringLiteral("m1"));
    EXPECT_FALSE(message->defined(QStringLiteral("forward")));
    EXPECT_EQ(message->get("hopCount").toInteger(), 0) << "no new map, no new hop";
    EXPECT_TRUE(queued().contains(QStringLiteral("m1>D")));
    EXPECT_TRUE(client.calls.contains(QStringLiteral("deleted m1 2")));
    EXPECT_TRUE(client.calls.contains(QStringLiteral("added m1 2")));
    EXPECT_TRUE(net.text().contains("Message to D re-queued"));
}

TEST_F(RequeuingFixture, ARequeueGoesThroughTheServerNowNamedForTheRecipient) {
    user(QStringLiteral("S"), true, QStringLiteral("s"));
    user(QStringLiteral("T"), false, QStringLiteral("s"));
    // D has not been seen by this node and is known through S alone, so his route depends on the
    // via-server key.
    user(QStringLiteral("D"), false, QString(), QStringLiteral("S"), false);
    send(QStringLiteral("m1"), {"D"});
    connectionFailed(QStringLiteral("m1"), QStringLiteral("S"));
    // S has failed and T is off-line, so there is no better route and the old map stays until T
    // reports.
    ASSERT_EQ(stored(QStringLiteral("m1"))->get("forward").toText(), "S:D") << "still";
    // Heard of again, through the other server.
    entry(QStringLiteral("D"))->setData(QStringLiteral("s"), QStringLiteral("T"));
    setAvailable(QStringLiteral("T"), true);

    server->destinationStatusChanged(QStringLiteral("T"), QStringLiteral("1"));

    const auto message = stored(QStringLiteral("m1"));
    EXPECT_EQ(message->get("forward").toText(), "T:D");
    EXPECT_EQ(message->get("hopCount").toInteger(), 1);
    const auto onDisk = onDiskRecord(QStringLiteral("m1"));
    // One state is left: T has taken the place of S and was not added beside it.
    EXPECT_EQ(onDisk->state.len(), 1);
    EXPECT_EQ(onDisk->stateOf(QStringLiteral("T")), TQenvelopeDelivery::pending);
    EXPECT_TRUE(queued().contains(QStringLiteral("m1>T")));
}

TEST_F(RequeuingFixture, AnUnchangedRequeueWritesNothingButStillSends) {
    setAvailable(QStringLiteral("Ben"), false);
    send(QStringLiteral("m1"), {"Ben"});
    setAvailable(QStringLiteral("Ben"), true);
    auto message = stored(QStringLiteral("m1"));
    auto held = record(QStringLiteral("m1"));
    // Marks that only a write would carry to the files.
    message->set(QStringLiteral("marker"), QStringLiteral("1"));
    held->subject = QStringLiteral("marked");
    forget();

    // Ben was and is the direct recipient, so the route stays the same. The files are read again
    // below, and the marks would be found there if this call had saved its arguments.
    server->reQueueMessage(*message, *held);

    EXPECT_FALSE(stored(QStringLiteral("m1"))->defined(QStringLiteral("marker")));
    EXPECT_NE(onDisk(QStringLiteral("m1"))->subject, "marked");
    EXPECT_EQ(queued(), QStringList{"m1>Ben"});
    EXPECT_EQ(client.calls, (QStringList{"deleted m1 2", "added m1 2"}));
    EXPECT_TRUE(net.text().contains("Message to Ben re-queued"));
}

TEST_F(RequeuingFixture, ARefusedSendWaitsOutItsBackOffThroughEveryRequeue) {
    user(QStringLiteral("S"), false, QStringLiteral("s"));
    send(QStringLiteral("m1"), {"Cal"});
    ASSERT_EQ(queued(), QStringList{"m1>Cal"});
    const QString refusal = QStringLiteral("recipient did not accept the message and gave the "
                                           "error message: decryption failed");
    messenger->TQsenderClientFinished(nullptr, QStringLiteral("m1"), QStringLiteral("Cal"),
                                      refusal);
    EXPECT_EQ(requeueLines(), 1) << "requeued once";
    setAvailable(QStringLiteral("S"), true);
    // A server coming back requeues what is undelivered, Cal's message included, so the back-off
    // has to hold through that as well.
    server->destinationStatusChanged(QStringLiteral("S"), QStringLiteral("1"));
    EXPECT_EQ(requeueLines(), 2);
    EXPECT_EQ(queued(), QStringList{"m1>Cal"}) << "no second connection to the refusing peer";
    EXPECT_EQ(record(QStringLiteral("m1"))->stateOf(QStringLiteral("Cal")),
              TQenvelopeDelivery::pending);

    // His next sighting ends the wait.
    server->destinationStatusChanged(QStringLiteral("Cal"), QStringLiteral("1"));
    // The list keeps earlier connections, so the second entry is the new one.
    EXPECT_EQ(queued(), (QStringList{"m1>Cal", "m1>Cal"}));
}

TEST_F(RequeuingFixture, ReturnedMailLosesItsRelayKeys) {
    Dictionary extras;
    extras.setValue(QStringLiteral("VKtype"), QStringLiteral("mail"));
    extras.setValue(QStringLiteral("hopCount"), 2);
    extras.setValue(QStringLiteral("forward"), QStringLiteral("S:D"));
    extras.setValue(QStringLiteral("Mreceived"), QStringLiteral("Ann;Ben"));
    setAvailable(QStringLiteral("Cal"), false);
    send(QStringLiteral("m1"), {"Cal"}, 0, &extras);

    server->returnMessageToSender(QStringLiteral("m1"), QStringLiteral("Delivery period expired"));

    ASSERT_EQ(client.received.size(), 1u);
    const auto bounce = client.received.front();
    EXPECT_EQ(bounce->get("VKtype").toText(), "ret");
    // These keys describe the outward trip; a returned message goes the other way and must not
    // carry that route and hop count.
    for (const char* key : {"hopCount", "forward", "Mreceived"}) {
        EXPECT_FALSE(bounce->defined(QString::fromLatin1(key))) << key;
    }
}

// A status report comes from a peer's doing: a failure in its handling, thrown or reported deep
// inside, ends that handling with a level-3 line and never reaches the quitting reporter.
TEST_F(RequeuingFixture, AFailureEndsOnlyTheHandlingOfAReport) {
    user(QStringLiteral("S"), true, QStringLiteral("s"));
    setAvailable(QStringLiteral("Ben"), false);
    send(QStringLiteral("m1"), {"Ben"});
    node->myFlagsSet(QStringLiteral("s"));
    // Set after m1 has been sent, so its own routing still works. The three calls below then fail
    // in three places: a status change, a refresh and a requeue.
    server->failPush = true;
    server->failRouting = true;

    directory().setUnavailable(QStringLiteral("S"));
    server->destinationStatusRefresh(directory(), QStringLiteral("Cal"));
    server->handleRequeuing(QStringLiteral("m1"), QStringLiteral("refused"),
                            *stored(QStringLiteral("m1")), *record(QStringLiteral("m1")));

    EXPECT_TRUE(reports.shownReports.isEmpty()) << reports.shownReports.join(u'\n').toStdString();
    EXPECT_TRUE(reports.quitCodes.empty());
    const QString log = net.text();
    EXPECT_TRUE(log.contains("TQmessengerServer:destinationStatusChanged for S failed:"));
    EXPECT_TRUE(log.contains("TQmessengerServer:destinationStatusRefresh for Cal failed:"));
    EXPECT_TRUE(log.contains("TQm.handleRequeuing for m1 failed:"));
}

} // namespace
} // namespace pax
