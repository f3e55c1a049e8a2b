/*
 * Drives the Bonjour handler against a node with a temporary directory, using fake adapters for
 * all but the last test. A test starts the handler, lets the browser find or lose a name, delivers
 * a result through the matching lookup, and then checks the directory, the queued pings, the save
 * count or the log. The handler registers and browses as soon as it is constructed, so a refusal
 * or changed node parameters must be set before start().
 */
#include "node/TQbonjourHandler.h"
#include "net/TQconnQueue.h"
#include "net/TQsendConn.h"
#include "node/dnssdAdapterFactory.h"
#include "tests/node/FakeBonjourAdapters.h"
#include "tests/node/NodeFixture.h"
#include "tests/support/ScopedEnvironment.h"

namespace pax {
namespace {

// The form a node's hello packet takes here: name, blank line, version 2.0.1, blank line. That is
// 13 bytes on top of the name.
QString packetOf(const QString& name) {
    return name + QStringLiteral("\r\n\r\n2.0.1\r\n\r\n");
}

class TQbonjourHandlerTest : public testing::NodeFixture {
protected:
    TQbonjourHandlerTest() { make(); }
    // The handler works on the node, so it goes first; queued pings are cleared next, while the
    // node still exists, since the base destructor drops it afterwards.
    ~TQbonjourHandlerTest() override {
        handler.reset();
        node->clearSendQueue(0);
    }

    TQbonjourHandler& start() {
        handler = std::make_unique<TQbonjourHandler>(*node, adapters);
        return *handler;
    }
    std::shared_ptr<testing::FakeBonjourBrowser> browser(size_t i = 0) const {
        // at() throws for a browser that was never made, while a null result means it was made and
        // has been released.
        return adapters.browsers.at(i).lock();
    }
    std::shared_ptr<testing::FakeLookup> lookup(size_t i) const {
        return adapters.lookups.at(i).lock();
    }
    // The addresses of the queued pings, each with its batch.
    QStringList pings() const {
        QStringList found;
        for (const auto& connection : node->sendQ()->connections()) {
            // The cast is unchecked and relies on the send queue holding nothing but send
            // connections.
            const auto send = std::static_pointer_cast<TQsendConn>(connection);
            if (send->isPing()) {
                found.append(send->conn()->getAddress() + u'/' + QString::number(send->batchID()));
            }
        }
        return found;
    }

    testing::FakeBonjourAdapters adapters;
    std::unique_ptr<TQbonjourHandler> handler;
};

TEST_F(TQbonjourHandlerTest,
       ConstructionRegistersThenBrowsesAndARefusedBrowseKeepsTheEarlierBrowser) {
    start();
    EXPECT_EQ(adapters.events, (QStringList{"register Oli '' 23142", "browse _brc-pxt2._tcp. ''"}));
    EXPECT_EQ(adapters.registrar->packets, QStringList{packetOf("Oli")});
    EXPECT_TRUE(handler->registered());
    // Compares identity, so the handler must hold the very browser the factory made first.
    EXPECT_EQ(handler->browser(), browser().get());
    // 300000 ms is five minutes between clearings.
    EXPECT_EQ(handler->clearLookupsTimer().interval(), 300000);

    adapters.acceptBrowse = false;
    handler->startBrowse();
    EXPECT_EQ(handler->browser(), browser().get()) << "the refused one is dropped";
    // Browser 1 was made and refused; its expired pointer shows that the handler kept no reference
    // to it.
    EXPECT_FALSE(browser(1));
    EXPECT_TRUE(net.has("TQbonjour", "Failed to init browser for _brc-pxt2._tcp."));

    adapters.acceptRegister = false;
    handler->registerService();
    EXPECT_FALSE(handler->registered());
}

TEST_F(TQbonjourHandlerTest, AFirstRefusedBrowseLeavesNoBrowser) {
    adapters.acceptBrowse = false;
    start();
    EXPECT_EQ(handler->browser(), nullptr);
    EXPECT_TRUE(net.has("TQbonjour", "Failed to init browser for _brc-pxt2._tcp."));
}

TEST_F(TQbonjourHandlerTest, AFoundServiceIsLookedUpAndALostOneMakesItsUserUnavailable) {
    start();
    see(QStringLiteral("Ben"), QStringLiteral("127.0.0.2"));
    browser()->found(QStringLiteral("Ben"));
    EXPECT_EQ(adapters.events.last(), "lookup 0 Ben _brc-pxt2._tcp. local.");
    ASSERT_EQ(handler->lookups().size(), 1u);
    EXPECT_EQ(handler->lookups().front()->getName(), "Ben");

    adapters.acceptLookup = false;
    browser()->found(QStringLiteral("Cal"));
    EXPECT_EQ(handler->lookups().size(), 1u) << "a refused lookup is dropped";

    browser()->lost(QStringLiteral("Ben"));
    EXPECT_FALSE(entry("Ben")->isAvailable());
    // Losing a name the directory does not know must not create an entry for it.
    browser()->lost(QStringLiteral("Nobody"));
    EXPECT_FALSE(entry("Nobody"));
}

TEST_F(TQbonjourHandlerTest, AResultIsMergedOnlyWhenItsPacketNameAndPortAgree) {
    struct Case {
        const char* what;
        QString packet;
        qint32 port;
        const char* source;
        const char* line; // "" for none
    };
    // Each case breaks one condition and keeps the others right: the packet is unreadable, it
    // names someone else, or the port differs from the node's own 23142.
    const Case cases[] = {
        {"invalid packet", QString(), 23142, "TQbonjour", "invalid packet from 127.0.0.2"},
        {"another name", packetOf("Cal"), 23142, "TQbonjour",
         "name mismatch: Ben and Cal from: 127.0.0.2"},
        {"another port", packetOf("Ben"), 23143, "", ""},
    };
    start();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        browser()->found(QStringLiteral("Ben"));
        // Taken after the lookup starts and before the result, so the comparison covers just the
        // delivery.
        const int writes = writer->writes;
        // Every round adds a lookup, so the newest is at size minus one: 0, 1 and 2 in the loop,
        // then 3 for the matching result below.
        lookup(adapters.lookups.size() - 1)->deliver(QStringLiteral("127.0.0.2"), c.port, c.packet);
        EXPECT_FALSE(entry("Ben"));
        EXPECT_EQ(writer->writes, writes);
        if (*c.line) {
            EXPECT_TRUE(net.has(c.source, c.line)) << net.text().toStdString();
        }
    }
    // A service on another port is passed over silently; not even the port appears in the log.
    EXPECT_FALSE(net.text().contains("23143"));

    browser()->found(QStringLiteral("Ben"));
    lookup(adapters.lookups.size() - 1)
        ->deliver(QStringLiteral("127.0.0.2"), 23142, packetOf("Ben"));
    ASSERT_TRUE(entry("Ben"));
    EXPECT_TRUE(entry("Ben")->isAvailable());
    EXPECT_EQ(entry("Ben")->TCPIPdest().ipAddr(), "127.0.0.2");
    // The single save belongs to the accepted result, as the three rejected ones wrote nothing.
    EXPECT_EQ(writer->writes, 1);
    EXPECT_TRUE(pings().isEmpty());
}

TEST_F(TQbonjourHandlerTest, AServiceElsewhereDoesNotMoveAnAvailableUserButIsPinged) {
    start();
    see(QStringLiteral("Ben"), QStringLiteral("127.0.0.2"));
    browser()->found(QStringLiteral("Ben"));
    lookup(0)->deliver(QStringLiteral("127.0.0.9"), 23142, packetOf("Ben"));
    EXPECT_EQ(entry("Ben")->TCPIPdest().ipAddr(), "127.0.0.2");
    // The known address stays, and the new one is asked by a ping instead of being believed.
    EXPECT_EQ(pings(), QStringList{"127.0.0.9/0"});
    browser()->found(QStringLiteral("Ben"));
    lookup(1)->deliver(QStringLiteral("127.0.0.9"), 23142, packetOf("Ben"));
    EXPECT_EQ(pings().size(), 1) << "one ping in flight to an address";

    // The own entry is the node's own, even while the scan has it unavailable.
    entry("Oli")->TCPIPdest().setAvailable(false);
    browser()->found(QStringLiteral("Oli"));
    lookup(2)->deliver(QStringLiteral("127.0.0.8"), 23142, packetOf("Oli"));
    EXPECT_EQ(entry("Oli")->TCPIPdest().ipAddr(), "127.0.0.1");
    EXPECT_EQ(pings().size(), 1);
}

TEST_F(TQbonjourHandlerTest, FinishedLookupsGoAtEachNewOneAllAtTheTickAndCloseDropsEverything) {
    start();
    browser()->found(QStringLiteral("Ben"));
    browser()->found(QStringLiteral("Cal"));
    lookup(0)->deliver(QString(), 23142, packetOf("Ben")); // no address: finished, not examined
    EXPECT_FALSE(entry("Ben"));
    // Finishing alone does not release a lookup; Ben's stays until the next one starts.
    EXPECT_EQ(handler->lookups().size(), 2u);

    browser()->found(QStringLiteral("Dan"));
    EXPECT_FALSE(lookup(0)) << "released at the next lookup";
    // Ben's finished lookup has gone and Dan's has come, which leaves Cal's and Dan's.
    EXPECT_EQ(handler->lookups().size(), 2u);
    // Neither Cal's nor Dan's lookup has finished, so the tick drops lookups whatever their state.
    handler->clearLookupsTimer().Event_Action();
    EXPECT_TRUE(handler->lookups().empty());

    browser()->found(QStringLiteral("Eve"));
    handler->close();
    EXPECT_EQ(handler->browser(), nullptr);
    EXPECT_FALSE(browser());
    EXPECT_TRUE(handler->lookups().empty());
    EXPECT_EQ(adapters.events.last(), "withdrawn");
}

TEST_F(TQbonjourHandlerTest, AHelloPacketTooLongForTheTextRecordIsNotRegistered) {
    // Set before start(), because the handler registers during construction. The packet is 250 +
    // 13 = 263 bytes, and one string in a DNS text record holds at most 255.
    node->setParams(testing::nodeParameters(QString(250, u'a'), folder.path(), 23142));
    start();
    EXPECT_FALSE(handler->registered());
    // The registrar was made but never asked, so the length is checked before the adapter is
    // called.
    EXPECT_TRUE(adapters.registrar->packets.isEmpty());
    EXPECT_TRUE(net.has("TQbonjour", "hello packet too long to register: 263 bytes"));
}

TEST_F(TQbonjourHandlerTest, WithoutADaemonTheRealAdaptersRefuseAtOnceAndNothingBrowses) {
    // Declared first, so it outlives the factory and the handler that run under these settings.
    ScopedEnvironment environment; // never the machine's own daemon
    // The bus address names a socket in the temporary folder that nothing creates, so connecting
    // to the daemon fails at once.
    environment.set("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=" + path("no-bus").toUtf8());
    // Keeps Avahi's compatibility library from printing its warning into the test output.
    environment.set("AVAHI_COMPAT_NOWARN", "1");
    dnssdAdapterFactory daemon;
    TQbonjourHandler withDaemon(*node, daemon);
    EXPECT_FALSE(withDaemon.registered());
    EXPECT_EQ(withDaemon.browser(), nullptr);
    EXPECT_TRUE(net.has("TQbonjour", "Failed to init browser for _brc-pxt2._tcp."));
    auto lookup = daemon.makeLookup(withDaemon);
    EXPECT_FALSE(lookup->Lookup(0, "Ben", TQbonjourHandler::kBonjourServiceType, "local."));
}

} // namespace
} // namespace pax
