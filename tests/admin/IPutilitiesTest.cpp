/*
 * Checks the port, address and range validators with tables of inputs and expected verdicts. Each
 * row runs twice, with the alert flag on and off: the verdict must be the same, while alerts may
 * appear only in the first run. The validators get their alert function as an argument, so a
 * recorder stands in for the dialog and a fresh one per call keeps the counts of rows apart.
 */
#include "ui/admin/IPutilities.h"

#include <gtest/gtest.h>

#include <vector>

namespace pax::IPutilities {
namespace {

struct shownAlert {
    qint32 type;
    QString message, explanation;
};

// Records the alerts instead of showing them.
struct alertRecorder {
    std::vector<shownAlert> shown;
    // The returned function holds a pointer to this recorder, so the recorder must stay in place
    // and outlive every call of it.
    alertFunction function() {
        return [this](qint32 type, const QString& message, const QString& explanation) {
            shown.push_back({type, message, explanation});
        };
    }
};

// The one caution alert a refusal shows, or none when the check passed.
void expectAlertUnlessPassed(const alertRecorder& alerts, bool passed, const QString& message,
                             const QString& explanation) {
    // A failed ASSERT leaves only this helper, not the calling test. It keeps shown[0] from being
    // read when no alert was recorded, and the caller goes on with its next row.
    ASSERT_EQ(alerts.shown.size(), passed ? 0u : 1u);
    if (!passed) {
        EXPECT_EQ(alerts.shown[0].type, 2);
        EXPECT_EQ(alerts.shown[0].message, message);
        EXPECT_EQ(alerts.shown[0].explanation, explanation);
    }
}

const QString kBadPort = QStringLiteral("Invalid Port Number");
const QString kBadAddress = QStringLiteral("Invalid IP address");
const QString kBadNumber = QStringLiteral("The IP range number must be between 0 and 255");
const QString kBelowStart = QStringLiteral("The end of the IP range is below its start");

// Each bound is tested from both sides, 1023 with 1024 and 65535 with 65536. -23142 would pass if
// its sign were lost, because 23142 lies within the bounds.
TEST(IPutilitiesTest, PortBoundsAreIncludedAndOverlongDigitsNeverWrapIntoThem) {
    const struct {
        qint32 port;
        bool passes;
    } cases[] = {
        {1023, false},
        {1024, true},
        {65535, true},
        {65536, false},
        {0, false},
        {-23142, false},
        // 4294990438 is 2^32 + 23142: read saturating, it stays far above the bound.
        {decimalValue(QStringLiteral("4294990438")), false},
    };
    for (const auto& c : cases) {
        // All rows share the same expectations, so the trace is what names the failing port.
        SCOPED_TRACE(c.port);
        alertRecorder alerts;
        EXPECT_EQ(IPutilsValidatePort(c.port, true, alerts.function()), c.passes);
        expectAlertUnlessPassed(alerts, c.passes, kBadPort,
                                "The port number must be between 1024 and 65535, inclusive.");
        alertRecorder silent;
        EXPECT_EQ(IPutilsValidatePort(c.port, false, silent.function()), c.passes);
        EXPECT_TRUE(silent.shown.empty()) << "no alert without the flag";
    }
}

// 256 appears once in each of the four positions, so a validator that skipped one of them would
// fail a row. A fifth number, leading zeros and words around the address are all expected to pass.
TEST(IPutilitiesTest, AddressNeedsFourNumbersBelow256AndIsLenientAroundThem) {
    const struct {
        const char* address;
        bool passes;
    } cases[] = {
        {"127.0.0.255", true},    {"127.0.0.256", false},
        {"127.0.256.1", false},   {"127.256.0.1", false},
        {"256.0.0.1", false},     {"127.0.0.99999999999", false}, // never wraps below 256
        {"127.0.0", false},       {"", false},
        {"...", false},           {"127.0.0.1.5", true},
        {"0127.00.000.01", true}, {"at 127.0.0.1 here", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        alertRecorder alerts;
        EXPECT_EQ(IPutilsValidateIPAddress(c.address, true, alerts.function()), c.passes);
        expectAlertUnlessPassed(
            alerts, c.passes, kBadAddress,
            "IP addresses consist of four numbers separated by dots, e.g. 192.168.1.1");
        alertRecorder silent;
        EXPECT_EQ(IPutilsValidateIPAddress(c.address, false, silent.function()), c.passes);
        EXPECT_TRUE(silent.shown.empty());
    }
}

// An end equal to the start passes, and so does an empty one. "-1" is also below the start of 10
// but must give the number alert, so the 0 to 255 check comes first. In "127.0.0.5.7" the start is
// 5: were it 7, the end 6 would be refused.
TEST(IPutilitiesTest, RangeHandsBackPrefixAndStartBeforeJudgingTheEnd) {
    const QString untouchedPrefix = QStringLiteral("untouched");
    // No start between 0 and 255 can equal -7, so finding it afterwards shows that the validator
    // wrote nothing.
    const qint32 untouchedStart = -7;
    const struct {
        const char* address;
        const char* end;
        bool passes;
        QString alert; // empty: none
        QString prefix;
        qint32 start;
    } cases[] = {
        {"127.0.0.10", "", true, {}, "127.0.0.", 10},
        {"127.0.0.10", "10", true, {}, "127.0.0.", 10},
        {"127.0.0.10", "255", true, {}, "127.0.0.", 10},
        {"127.0.0.10", "256", false, kBadNumber, "127.0.0.", 10},
        {"127.0.0.10", "99999999999", false, kBadNumber, "127.0.0.", 10},
        {"127.0.0.10", "-1", false, kBadNumber, "127.0.0.", 10},
        {"127.0.0.10", "9", false, kBelowStart, "127.0.0.", 10},
        {"127.0.0.10", "0", false, kBelowStart, "127.0.0.", 10},
        {"127.0.0.5.7", "6", true, {}, "127.0.0.", 5},
        {"abc", "20", false, {}, untouchedPrefix, untouchedStart},
        {"127.0.0", "", false, {}, untouchedPrefix, untouchedStart},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 - %2").arg(c.address, c.end).toStdString());
        alertRecorder alerts;
        // Set anew for each row; otherwise a result left by the row before could pass for this
        // one's.
        QString prefix = untouchedPrefix;
        qint32 start = untouchedStart;
        EXPECT_EQ(IPutilsValidateIPrange(c.address, c.end, true, prefix, start, alerts.function()),
                  c.passes);
        EXPECT_EQ(prefix, c.prefix);
        EXPECT_EQ(start, c.start);
        // expectAlertUnlessPassed does not fit here, because it wants an alert for every refusal,
        // while "abc" and "127.0.0" are refused without one.
        ASSERT_EQ(alerts.shown.size(), c.alert.isEmpty() ? 0u : 1u);
        if (!c.alert.isEmpty()) {
            EXPECT_EQ(alerts.shown[0].type, 2);
            EXPECT_EQ(alerts.shown[0].message, c.alert);
        }
        alertRecorder silent;
        // This call may overwrite prefix and start, which is harmless only because both were
        // compared above.
        EXPECT_EQ(IPutilsValidateIPrange(c.address, c.end, false, prefix, start, silent.function()),
                  c.passes);
        EXPECT_TRUE(silent.shown.empty()) << "the range check honours the flag too";
    }
}

} // namespace
} // namespace pax::IPutilities
