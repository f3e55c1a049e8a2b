// Ann, Ben and Cal know one another from their scans. Ann takes Ben for off-line after a delivery
// that failed while he runs on.

#include "tests/roster/RosterNodesOnLoopback.h"

namespace pax {
namespace {

using testing::eventually;
using testing::RosterNode;

const QString kAnn = QStringLiteral("Ann");
const QString kBen = QStringLiteral("Ben");
const QString kCal = QStringLiteral("Cal");

class FalseOffLineTest : public ::testing::Test, public testing::RosterNodesOnLoopback {
protected:
    bool quiet() {
        return eventually([&] {
            return settled() && std::all_of(nodes.begin(), nodes.end(), [](const auto& node) {
                       return node.second->stored() == 0;
                   });
        });
    }
};

TEST_F(FalseOffLineTest, AUserTakenForOffLineComesBackThroughAPeersNameListWithHisMail) {
    for (const auto& [name, host] : {std::pair{kAnn, 1}, {kBen, 2}, {kCal, 3}}) {
        start(name, host).scanRange(1, 3);
    }
    for (const QString& name : {kAnn, kBen, kCal}) {
        ASSERT_TRUE((*this)[name].scan());
    }
    ASSERT_TRUE(eventually(
        [&] { return (*this)[kAnn].isAvailable(kBen) && (*this)[kCal].isAvailable(kBen); }));
    ASSERT_TRUE(quiet()) << net.text().toStdString();

    // Ann's update fails for Ben while his node is away for a moment; it is back at once, but
    // nothing tells Ann, who makes a newer change meanwhile.
    RosterNode& ann = (*this)[kAnn];
    stop(kBen);
    passTime(10);
    ann.changeOwnStatus(QStringLiteral("Out"), QStringLiteral("back at three"));
    ASSERT_TRUE(eventually([&] { return ann.idle() && !ann.isAvailable(kBen); }));
    start(kBen, 2).node->sendPing(QStringLiteral("127.0.0.3"), 0); // Cal sees him again
    ASSERT_TRUE(eventually([&] { return (*this)[kCal].isAvailable(kBen); }));
    passTime(10);
    ann.changeOwnStatus(QStringLiteral("In"), QStringLiteral("all afternoon"));
    ASSERT_TRUE(eventually([&] { return ann.idle() && ann.stored() == 1; }))
        << "one update waits for Ben, the newer one";

    // Cal's next list names Ben available: Ann pings him, he answers, and his mail goes out.
    passTime(61); // past the window in which a node pushes its list only once
    (*this)[kCal].messenger->pushNameList();
    ASSERT_TRUE(eventually([&] { return ann.isAvailable(kBen) && ann.stored() == 0; }))
        << net.text().toStdString();
    ASSERT_TRUE(eventually(
        [&] { return (*this)[kBen].roster(kAnn, rosterKeys::status) == QLatin1String("In"); }));
    EXPECT_TRUE(reports.shownReports.isEmpty());
}

} // namespace
} // namespace pax
