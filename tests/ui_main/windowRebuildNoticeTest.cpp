/*
 * Checks the notice a store rebuild shows: its window, the wheel that advances one step per
 * refresh, and the loop that runs work between turns of the event loop. The first tests call the
 * notice by hand, with a counter on the wheel's paint events to tell a drawn wheel from one that
 * merely counted. The last test hands the notice to a real storeRebuild over a temporary folder
 * and reads the outcome from the window, which can still be reached after it closes.
 */
#include "ui/main/windowRebuildNotice.h"

#include "messenger/storeRebuild.h"
#include "platform/Files.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <stdexcept>

namespace pax::testing {
namespace {

// Counts the paints a widget gets.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(QWidget& widget) { widget.installEventFilter(this); }
    // Returning false passes the event on, so the widget still paints itself and the filter only
    // counts.
    bool eventFilter(QObject*, QEvent* event) override {
        paints += event->type() == QEvent::Paint ? 1 : 0;
        return false;
    }
    int paints = 0;
};

TEST(WindowRebuildNoticeTest, ShowsTheNoticeTurnsTheWheelOnceARefreshAndCloses) {
    windowRebuildNotice notice;
    EXPECT_EQ(notice.existing(), nullptr) << "no window before the rebuild";
    notice.Show();
    windowRebuildWindow* window = notice.existing();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowTitle(), "Rebuilding Messages");
    EXPECT_EQ(window->size(), QSize(300, 129));
    EXPECT_EQ(window->findChild<QLabel*>("StaticText1")->text(),
              "Rebuilding your \nVornik messages....");
    ASSERT_EQ(window->findChild<progressWheel*>("ProgressWheel1"), window->wheel());

    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    // Attached only after the window is exposed, so paints delivered before that are not counted.
    PaintCounter counter(*window->wheel());
    for (int file = 1; file <= 3; ++file) {
        notice.ProgressWheelRefresh();
        EXPECT_EQ(window->wheel()->steps(), file);
    }
    // The refreshes above only have to advance the count; this wait turns the event loop until a
    // paint arrives or the wait times out.
    EXPECT_TRUE(QTest::qWaitFor([&] { return counter.paints > 0; }))
        << "drawn at the event loop's next turn";
    notice.Close();
    EXPECT_FALSE(window->isVisible());
}

// The steps run between turns of the event loop: the notice is drawn while they run, and they
// all run, in order, however long they take.
TEST(WindowRebuildNoticeTest, TheStepsRunBetweenTurnsOfTheEventLoopUntilNoneRemain) {
    windowRebuildNotice notice;
    notice.Show();
    windowRebuildWindow* window = notice.existing();
    PaintCounter counter(*window->wheel());
    int steps = 0;
    int paintsSeenByALaterStep = 0;
    QElapsedTimer clock;
    clock.start();
    notice.runSteps([&] {
        ++steps;
        notice.ProgressWheelRefresh();
        QThread::msleep(2);
        // Read inside the step, so a paint that comes after the last step cannot satisfy the check
        // below.
        paintsSeenByALaterStep = counter.paints;
        // Enough steps to see the wheel drawn between them, with a ceiling for a slow machine.
        return (steps <= 10 || paintsSeenByALaterStep <= 1) && clock.elapsed() < 20000;
    });
    // Step 10 still asks for another, so at least 11 run unless the 20 second ceiling cuts in
    // first.
    EXPECT_GT(steps, 10);
    EXPECT_EQ(window->wheel()->steps(), steps);
    EXPECT_GT(paintsSeenByALaterStep, 1) << "the wheel was drawn while the steps ran";
}

TEST(WindowRebuildNoticeTest, AFailingStepEndsTheRunAndReachesTheCaller) {
    windowRebuildNotice notice;
    notice.Show();
    int steps = 0;
    EXPECT_THROW(notice.runSteps([&]() -> bool {
        if (++steps == 3) {
            throw std::runtime_error("disk gone");
        }
        return true;
    }),
                 std::runtime_error);
    // The step would return true for ever, so a count of 3 shows that the exception alone ended
    // the run.
    EXPECT_EQ(steps, 3);
}

TEST(WindowRebuildNoticeTest, AfterTheUsersCloseTheNextUseMakesANewVisibleWindow) {
    windowRebuildNotice notice;
    notice.Show();
    notice.ProgressWheelRefresh();
    notice.existing()->close(); // the close box
    notice.ProgressWheelRefresh();
    // Fetched afresh, since the earlier pointer belongs to the closed window. Its wheel starts
    // from zero: one refresh came before the close and one after, and only the latter counts here.
    windowRebuildWindow* again = notice.existing();
    ASSERT_NE(again, nullptr);
    EXPECT_FALSE(again->closed());
    EXPECT_TRUE(again->isVisible());
    EXPECT_EQ(again->wheel()->steps(), 1) << "a new window from its layout";
}

// The rebuild visits a lonely envelope in its first pass and two unreadable messages in its
// second.
TEST(WindowRebuildNoticeTest, ARebuildShowsTheNoticeTurnsItOncePerFileAndClosesIt) {
    const struct {
        QStringList files;
        // An empty store still gets its window, shown and closed with the wheel at 0; one envelope
        // and two messages give 1 + 2 = 3.
        int steps;
    } stores[] = {{{}, 0}, {{"envelopes/e1", "messages/m1", "messages/m2"}, 3}};
    for (const auto& [files, steps] : stores) {
        SCOPED_TRACE(files.join(' ').toStdString());
        QTemporaryDir folder;
        for (const QString& name : files) {
            // QFile does not create missing folders, so the envelopes or messages folder has to
            // exist before the open.
            QDir(folder.path()).mkpath(QFileInfo(name).path());
            QFile file(QDir(folder.path()).filePath(name));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("garbage\r\n");
        }
        windowRebuildNotice notice;
        storeRebuild(defaultFiles(), &notice).run(folder.path());
        ASSERT_NE(notice.existing(), nullptr);
        EXPECT_EQ(notice.existing()->wheel()->steps(), steps);
        EXPECT_FALSE(notice.existing()->isVisible());
        EXPECT_TRUE(notice.existing()->closed());
    }
}

} // namespace
} // namespace pax::testing
