/*
 * Runs complete nodes against each other over loopback sockets and checks that changes made at one
 * node by an administrator take hold at the others. A test starts its nodes, tells each which
 * peers it knows, makes the change at Ann's and then polls with eventually, since mail between
 * nodes arrives some time after the call that sent it. The nodes share one port, one log capture
 * and one report host, and a test ends by checking that no report was shown to the user.
 */
#include "core/SerializableStuff.h"
#include "core/aHash.h"
#include "messenger/messengerLayer.h"
#include "roster/HVstatus.h"
#include "settings/myFactory.h"
#include "tests/net/LoopbackNode.h"
#include "tests/net/SocketFakes.h"
#include "tests/roster/AdminNodesOnLoopback.h"
#include "tests/support/RecordingReportHost.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace pax {
namespace {

using testing::AdminNode;
using testing::eventually;

class AdminOnLoopbackTest : public ::testing::Test {
protected:
    // HVstatus is registered before any node starts, so that a status carried in a mail can be
    // turned back into an object. The registry is static, so the destructor resets it to keep one
    // test's registrations out of the next.
    AdminOnLoopbackTest() {
        net.restart(initializeMessengerLayer);
        HVstatus::registerCreator(*myFactory::registerFactory());
    }
    ~AdminOnLoopbackTest() override { SerializableStuff::resetSerializableFactories(); }

    std::unique_ptr<AdminNode> start(const QString& name, int host) {
        return std::make_unique<AdminNode>(name, QStringLiteral("127.0.0.%1").arg(host), port,
                                           QDir(folder.path()).filePath(name));
    }

    testing::NetLogCapture net;
    RecordingReportHost reports;
    QTemporaryDir folder;
    quint16 port = testing::LoopbackNode::freePort();
};

TEST_F(AdminOnLoopbackTest, StatusChoicesSentToAUserComeBackAsHisChoices) {
    auto ann = start(QStringLiteral("Ann"), 1);
    auto bea = start(QStringLiteral("Bea"), 2);
    ann->knows(QStringLiteral("Bea"), 2, true);
    bea->knows(QStringLiteral("Ann"), 1, true);
    aHash choices;
    // Only Busy is defined here, yet the order below also holds In, Out and Vacation: applyChanges
    // adds to the choices the list already has.
    choices.set(QStringLiteral("Busy"), std::make_shared<HVstatus>(Color{255, 0, 0}));
    choices.set(QStringLiteral("_"), QStringLiteral("Busy"));
    ann->statusList.applyChanges(choices);
    ASSERT_EQ(ann->order(), "Busy;In;Out;Vacation");

    ann->messenger->sendSettings(QStringLiteral("Status Choices"), true, false, {"Bea"});
    ASSERT_TRUE(eventually([&] { return bea->order() == "Busy;In;Out;Vacation"; }))
        << bea->order().toStdString();
    EXPECT_EQ(bea->menus.rebuilds.last(), "Busy,In,Out,Vacation");
    EXPECT_EQ(bea->dataOf(QStringLiteral("Bea"), QStringLiteral("c")), "Busy;In;Out;Vacation");
    // Polled separately, because Bea's own list can be right before word of it has come back to
    // Ann.
    EXPECT_TRUE(eventually([&] {
        return ann->dataOf(QStringLiteral("Bea"), QStringLiteral("c")) == "Busy;In;Out;Vacation";
    })) << ann->dataOf(QStringLiteral("Bea"), QStringLiteral("c")).toStdString();
    EXPECT_TRUE(reports.shownReports.isEmpty());
}

TEST_F(AdminOnLoopbackTest, ARenameReachesTheServerAndTheUserAndMailFollowsTheNewName) {
    auto ann = start(QStringLiteral("Ann"), 1);
    auto srv = start(QStringLiteral("Srv"), 2);
    auto cal = start(QStringLiteral("Cal"), 3);
    srv->node->myFlagsSet(QStringLiteral("s"));
    ann->knows(QStringLiteral("Srv"), 2, true, QStringLiteral("s"));
    ann->knows(QStringLiteral("Cal"), 3, false, QString(), QStringLiteral("Srv"));
    srv->knows(QStringLiteral("Ann"), 1, true);
    srv->knows(QStringLiteral("Cal"), 3, true);
    cal->knows(QStringLiteral("Srv"), 2, true, QStringLiteral("s"));
    // The server's mail all goes through Cal: its table follows the rename.
    srv->networking.set(QStringLiteral("routing"), QStringLiteral("Cal"));
    // Kept for comparison: the rename has to put a new table in place, not merely change the
    // stored routing text.
    const auto tableBefore = srv->messenger->routingTable;
    ASSERT_TRUE(tableBefore);
    // The nodes meet first: their updates and the server's lists settle.
    ASSERT_TRUE(eventually([&] { return ann->idle() && srv->idle() && cal->idle(); }));
    // A second on: control-mail ids are tick counts, and the relay's fresh id for a taken one
    // comes from the clock, so on clocks at a standstill they would repeat earlier mail's.
    for (AdminNode* each : {ann.get(), srv.get(), cal.get()}) {
        each->context.fakeClock.advanceMicroseconds(1000000);
    }
    // Start-up may have recorded a registration too, so the events are emptied to make the one
    // found below belong to the rename.
    cal->factory.events.clear();

    ann->renameUser(QStringLiteral("Cal"), QStringLiteral("Cy"));
    ASSERT_TRUE(eventually([&] { return cal->node->myname() == "Cy"; }));
    EXPECT_TRUE(cal->factory.events.contains("bonjour registered")) << "under the new name";
    ASSERT_TRUE(eventually([&] { return srv->entry(QStringLiteral("Cy")) != nullptr; }))
        << net.text().toStdString();
    EXPECT_EQ(srv->entry(QStringLiteral("Cal")), nullptr);
    EXPECT_EQ(srv->networking.get(QStringLiteral("routing")).toText(), "Cy");
    ASSERT_TRUE(srv->messenger->routingTable);
    EXPECT_NE(srv->messenger->routingTable, tableBefore);
    EXPECT_EQ(srv->messenger->routingTable->serialize(), "Cy");
    ASSERT_TRUE(eventually([&] { return ann->entry(QStringLiteral("Cy")) != nullptr; }))
        << "the sending node renames when its own mail arrives";

    ann->messenger->send(QStringLiteral("m1"), QStringLiteral("Subject: hi\rlunch?"), {"Cy"},
                         nullptr, nullptr, nullptr, 2);
    ASSERT_TRUE(eventually([&] { return cal->messengerClient.received.size() == 1; }));
    // Ann knows Cal only through Srv, so the mail is relayed: orig still names the writer, while
    // from names the server that passed it on.
    const auto arrived = cal->messengerClient.received.front();
    EXPECT_EQ(arrived->get("orig").toText(), "Ann");
    EXPECT_EQ(arrived->get("from").toText(), "Srv");
    EXPECT_TRUE(reports.shownReports.isEmpty());
}

} // namespace
} // namespace pax
