/*
 * Checks how the bytes of running transfers are added up and shown on one bar. Items are entered
 * by id with a size and a delay, grow as bytes are sent, and are cleared together once the sum
 * sent reaches the sum of sizes; the bar appears only if the delay runs out before that. Most
 * tests report the bytes by hand, while one lets an encrypted send over a fake endpoint report
 * them.
 */
#include "net/TQencryptionStandard.h"
#include "net/TQsendConn.h"
#include "net/TQtransferProgress.h"
#include "net/progress.h"
#include "net/progressBar.h"
#include "tests/net/FakeEndpoint.h"
#include "tests/net/FakeNode.h"
#include "tests/net/NetLogCapture.h"
#include "tests/net/ProgressFakes.h"
#include "tests/net/SocketFakes.h"

#include <gtest/gtest.h>

namespace pax {
namespace {

TEST(progress, LargeMaximaAreScaledToTheBarsWidth) {
    FakeBar bar;
    progress display(nullptr, 100, &bar);
    display.setMaximum(300);
    // 300 / 200 = 1.5, so 150 shows as 100. 150.9 gives 100.6, which is cut to 100 and changes
    // nothing.
    EXPECT_DOUBLE_EQ(display.valueDivisor(), 1.5);
    EXPECT_EQ(bar.maximum(), 200);
    display.setValue(150);
    EXPECT_EQ(bar.value(), 100);
    display.setValue(150.9); // maps to the same whole number: the bar is left alone
    EXPECT_EQ(bar.valueChanges, 1);

    // Up to 200 the divisor stays at 1: a smaller maximum is not stretched.
    display.setMaximum(200);
    EXPECT_EQ(display.valueDivisor(), 1.0);
    display.setMaximum(150);
    EXPECT_EQ(display.valueDivisor(), 1.0);
    EXPECT_EQ(bar.maximum(), 150);
}

class TransferProgressTest : public ::testing::Test {
protected:
    TransferProgressTest() : transfers(std::make_unique<progress>(nullptr, 10, &bar), &caption) {}

    FakeBar bar;
    FakeCaption caption;
    // Holds pointers to the bar and the caption, so it is declared after them and destroyed before
    // them.
    TQtransferProgress transfers;
};

TEST_F(TransferProgressTest, ATransferDoneWithinItsDelayShowsNothing) {
    transfers.addItem("a", 100, 2000);
    EXPECT_TRUE(transfers.isWaiting());
    // All 100 bytes are sent, so the item goes and its delay is called off.
    transfers.increaseSent("a", 100);
    EXPECT_FALSE(transfers.isWaiting());
    EXPECT_EQ(transfers.total(), 0);
    EXPECT_FALSE(bar.isVisible());
}

TEST_F(TransferProgressTest, TheDisplayShowsAfterTheDelayAndHidesWhenTheLastItemGoes) {
    // Even a delay of 0 shows the bar only from the event loop, hence the wait.
    transfers.addItem("a", 100, 0);
    ASSERT_TRUE(testing::eventually([&] { return bar.isVisible(); }));
    EXPECT_TRUE(transfers.display().isRunning());

    transfers.addItem("b", 50, 2000);
    EXPECT_FALSE(transfers.isWaiting()) << "no delay is armed while the display shows";
    EXPECT_TRUE(bar.isVisible());

    transfers.increaseSent("a", 60);
    EXPECT_TRUE(testing::eventually([&] { return bar.value() == 60; }));
    // Removed with 40 bytes unsent; the bar stays because b is still there.
    transfers.removeItem("a");
    EXPECT_TRUE(bar.isVisible());
    transfers.removeItem("b");
    EXPECT_FALSE(bar.isVisible());
    EXPECT_FALSE(transfers.display().isRunning());
    EXPECT_FALSE(transfers.isWaiting());
}

TEST_F(TransferProgressTest, ItemsAreCountedOnceAndEverythingGoesWhenAllIsSent) {
    transfers.addItem("a", 100, 2000);
    transfers.increaseSent("a", 30);
    transfers.addItem("a", 80, 2000); // replaces the item: its size and bytes sent are dropped
    EXPECT_EQ(transfers.total(), 80);
    EXPECT_EQ(transfers.sent(), 0);
    transfers.increaseSent("unknown", 10);
    EXPECT_EQ(transfers.sent(), 0);

    transfers.addItem("b", 20, 2000);
    // The sum decides, not the single item: the sizes are 80 + 20 = 100 and a alone reports 100,
    // so everything is cleared.
    transfers.increaseSent("a", 100);
    EXPECT_EQ(transfers.total(), 0) << "b went too, though it sent nothing itself";
    EXPECT_EQ(transfers.ProgressClientGetValue(), 0);
    EXPECT_FALSE(transfers.isWaiting());
}

TEST_F(TransferProgressTest, AnEncryptedSendCountsTheMessagesBytesNotTheFraming) {
    testing::NetLogCapture net; // the send size of a started engine
    testing::FakeNode node;
    node.nodeCrypter = std::make_shared<TQencryptionStandard>(QStringLiteral("pass"));
    testing::FakeAddress address;
    TQmessage message(QStringLiteral("msg"), node, QStringLiteral("Bob"), 1.7e9);
    message.set(QStringLiteral("text"), QString(300000, u'x'));
    // Keeps the total 100 above what the message can send. Otherwise the last byte would clear all
    // items, and sent() could not be compared with the size afterwards.
    transfers.addItem("other", 100, 2000);
    const auto conn = TQsendConn::create(message, address, QString(), node, &transfers);
    const qint64 size = message.encodedMessageSize();
    ASSERT_EQ(transfers.total(), size + 100);
    address.last->connect();
    // Each completed send lets the connection write its next portion. The ten steps only bound the
    // loop in case the message never leaves the queue.
    for (int step = 0; step < 10 && conn->isQueued(); ++step) {
        address.last->completeSend();
        ASSERT_LE(transfers.sent(), size) << "the other item is never cleared early";
        ASSERT_EQ(transfers.total(), size + 100);
    }
    EXPECT_EQ(transfers.sent(), size);
    // More bytes went over the wire than were counted: the encryption's additions do not show in
    // the progress.
    EXPECT_GT(address.last->written().size(), size);
    address.last->close();
}

TEST_F(TransferProgressTest, TheCaptionIsSetWhenThereIsALabel) {
    transfers.setCaption("Sending...");
    EXPECT_EQ(transfers.getCaption(), "Sending...");
    FakeBar other;
    // Without a label there is nowhere to keep the text, so setting it has no effect and reading
    // it gives an empty one.
    TQtransferProgress withoutLabel(std::make_unique<progress>(nullptr, 10, &other), nullptr);
    withoutLabel.setCaption("Sending...");
    EXPECT_EQ(withoutLabel.getCaption(), "");
}

} // namespace
} // namespace pax
