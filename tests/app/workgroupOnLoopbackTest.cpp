// A workgroup started at once: nineteen programs in processes of their own and Oli's in this
// process (each by its own start-up, UDP and encryption on), finding one another by themselves.

#include "tests/app/WorkgroupOnLoopback.h"
#include "bench/benchProgram.h"
#include "node/nodeLayer.h"
#include "tests/net/LoopbackNode.h"
#include "tests/support/ScopedEnvironment.h"

#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace pax::testing {
namespace {

constexpr int kPrograms = 19;
constexpr int kCeiling = 240000; // a generous ceiling on a loaded machine, never a goal

// Waits for done, looking at most every half second: reading every directory takes a while.
template <class Done>
bool waitFor(Done&& done, int milliseconds) {
    QElapsedTimer since;
    since.start();
    return QTest::qWaitFor(
        [&] {
            if (since.elapsed() < 500) {
                return false;
            }
            since.restart();
            return done();
        },
        milliseconds);
}

TEST(WorkgroupOnLoopback, TwentyProgramsListEveryoneAvailableAndEveryChangeReachesEveryone) {
    ScopedEnvironment restored;
    for (const char* name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME"}) {
        restored.set(name, qgetenv(name));
    }
    initializeNodeLayer(nullptr);
    const quint16 port = LoopbackNode::freePort();
    QTemporaryDir homes;
    WorkgroupOnLoopback group(kPrograms, 2, port, homes.path());
    bench::benchProgram oli(
        port, [](TQdestinationList&) {}, [](int) {},
        [](VKnetworking& networking) {
            // The settings every program starts with: encryption and the UDP scan on.
            networking.setSave(QStringLiteral("useEncryption"), Variant(true));
            networking.setSave(QStringLiteral("useUDPscan"), Variant(true));
        });
    group.startAll();
    const QStringList everyone = group.names() + QStringList{QStringLiteral("Oli")};

    const auto listed = [&] {
        return missingIn(*oli.program, everyone) == 0 && group.missingPairs(everyone) == 0;
    };
    ASSERT_TRUE(waitFor(listed, kCeiling))
        << group.missingPairs(everyone) << " pairs missing; Oli misses "
        << missingIn(*oli.program, everyone);
    ASSERT_TRUE(group.allRunning());

    // One change reaches everyone.
    setStatusIn(*oli.program, QStringLiteral("Oli"), QStringLiteral("Lunchround"));
    const auto reachedAll = [&](const QByteArray& status) {
        for (qsizetype i = 0; i < group.size(); ++i) {
            if (!group.holds(i, status)) {
                return false;
            }
        }
        return true;
    };
    EXPECT_TRUE(waitFor([&] { return reachedAll("Lunchround"); }, kCeiling));

    // Ten changes at once (Oli sets ten users' statuses) reach everyone, the ten included.
    QList<QByteArray> statuses;
    for (int i = 0; i < 10; ++i) {
        statuses.append(QStringLiteral("Meeting%1").arg(QChar(u'A' + i)).toUtf8());
        setStatusIn(*oli.program, group.names().at(i), QString::fromUtf8(statuses.last()));
    }
    EXPECT_TRUE(waitFor(
        [&] {
            return std::all_of(statuses.cbegin(), statuses.cend(),
                               [&](const QByteArray& status) { return reachedAll(status); });
        },
        kCeiling));

    // Nobody took a running peer for gone meanwhile.
    EXPECT_EQ(group.missingPairs(everyone), 0);
    EXPECT_EQ(missingIn(*oli.program, everyone), 0);
}

} // namespace
} // namespace pax::testing
