/*
 * Checks that an attention request lasts as long as its notification object, or until stop, using
 * a recorder in place of the window system. Construction installs the request and stop or
 * destruction removes it, but a removal is sent only for an install that succeeded. The last test
 * runs the Qt implementation against a real window.
 */
#include "controls/notification.h"

#include <QWidget>

#include <gtest/gtest.h>

#include <vector>

namespace pax {
namespace {

// Records every request; installs fail while refuse is set.
class RecordingRequests : public attentionRequests {
public:
    bool install(QWidget* window) override {
        installs.push_back(window);
        return !refuse;
    }
    void remove(QWidget* window) override { removes.push_back(window); }

    bool refuse = false;
    std::vector<QWidget*> installs;
    std::vector<QWidget*> removes;
};

TEST(Notification, MadeAndDroppedInstallsAndRemovesOneRequest) {
    RecordingRequests requests;
    QWidget window;
    {
        // The inner scope ends the object's life before the final checks, so the destructor's
        // removal is already recorded.
        const notification asking(requests, &window);
        EXPECT_TRUE(asking.pending());
        EXPECT_EQ(requests.installs, std::vector<QWidget*>{&window});
        EXPECT_TRUE(requests.removes.empty());
    }
    EXPECT_EQ(requests.installs.size(), 1u);
    EXPECT_EQ(requests.removes, std::vector<QWidget*>{&window});
}

TEST(Notification, AFailedInstallLeavesNothingToRemove) {
    RecordingRequests requests;
    requests.refuse = true;
    {
        // The refused install is still recorded once, while neither the explicit stop nor the
        // destructor may send a removal.
        notification asking(requests, nullptr);
        EXPECT_FALSE(asking.pending());
        asking.stop();
    }
    EXPECT_EQ(requests.installs.size(), 1u);
    EXPECT_TRUE(requests.removes.empty());
}

TEST(Notification, EachInstalledRequestIsRemovedExactlyOnce) {
    RecordingRequests requests;
    {
        // The two installs come from the constructor and the start after stop, the two removals
        // from the first stop and the destructor.
        notification asking(requests, nullptr);
        asking.start(); // already pending: no second request
        asking.stop();
        asking.stop();
        EXPECT_FALSE(asking.pending());
        EXPECT_EQ(requests.removes.size(), 1u);
        asking.start(); // asks again, withdrawn when dropped
        EXPECT_TRUE(asking.pending());
    }
    EXPECT_EQ(requests.installs.size(), 2u);
    EXPECT_EQ(requests.removes.size(), 2u);
}

TEST(Notification, TheWindowSystemsRequestNeedsAWindow) {
    qtAttentionRequests requests;
    QWidget window;
    window.show();
    EXPECT_FALSE(requests.install(nullptr));
    EXPECT_TRUE(requests.install(&window));
    requests.remove(&window);
}

} // namespace
} // namespace pax
