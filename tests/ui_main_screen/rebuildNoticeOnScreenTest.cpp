#include "messenger/storeRebuild.h"
#include "tests/support/FaultInjectingFiles.h"
#include "ui/main/windowRebuildNotice.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

namespace pax {
namespace {

// The disk as a slow one is: every look for a file takes a few milliseconds, and at the chosen
// looks the test sees what the screen shows.
class SlowFiles : public FaultInjectingFiles {
public:
    bool exists(const QString& path) override {
        QThread::msleep(3);
        ++looks;
        if (atLook) {
            atLook(looks);
        }
        return FaultInjectingFiles::exists(path);
    }
    int looks = 0;
    std::function<void(int)> atLook;
};

// What the display shows where the window's content lies.
QImage onScreen(const QWidget& window) {
    const QRect place = window.geometry();
    return QGuiApplication::primaryScreen()
        ->grabWindow(0, place.x(), place.y(), place.width(), place.height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

double shareOf(const QImage& image, QRgb colour) {
    qint64 matching = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            matching += (image.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF) ? 1 : 0;
        }
    }
    return double(matching) / double(image.width() * image.height());
}

// A rebuild of 300 messages without envelopes (each set aside) on a slow disk: well into it, the
// notice is on the screen with its background, its text and its wheel, and the wheel has moved
// between looks.
TEST(RebuildNoticeOnScreen, IsDrawnAndItsWheelTurnsWhileTheRebuildRuns) {
    ASSERT_EQ(QGuiApplication::platformName(), "xcb") << "run by scripts/xvfb-test.sh";
    QTemporaryDir folder;
    const QDir messages(QDir(folder.path()).filePath("messages"));
    ASSERT_TRUE(QDir().mkpath(messages.path()));
    for (int i = 0; i < 300; ++i) {
        QFile file(messages.filePath(QStringLiteral("m%1").arg(i)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    windowRebuildNotice notice;
    auto files = std::make_shared<SlowFiles>();
    QImage early;
    std::vector<QImage> later;
    QRect wheel;
    QRgb background = 0;
    files->atLook = [&](int look) {
        windowRebuildWindow* window = notice.existing();
        ASSERT_NE(window, nullptr);
        if (look == 150) {
            early = onScreen(*window);
            wheel = window->wheel()->geometry();
            background = window->palette().color(QPalette::Window).rgb();
        } else if (look > 150 && look % 10 == 0) {
            later.push_back(onScreen(*window));
        }
    };
    storeRebuild(files, &notice).run(folder.path());
    EXPECT_EQ(notice.existing()->wheel()->steps(), 300);
    EXPECT_TRUE(messages.isEmpty());

    ASSERT_FALSE(early.isNull());
    ASSERT_FALSE(later.empty());
    EXPECT_GT(shareOf(early, background), 0.6) << "the window's own background, not black";
    EXPECT_LT(shareOf(early, qRgb(0, 0, 0)), 0.1);
    EXPECT_LT(shareOf(early.copy(wheel), background), 0.95) << "the wheel is drawn";
    // Twelve spokes: one later look may show the wheel a whole number of turns on, not all do.
    const bool turned = std::any_of(later.begin(), later.end(), [&](const QImage& image) {
        return image.copy(wheel) != early.copy(wheel);
    });
    EXPECT_TRUE(turned) << "the wheel turned";
}

} // namespace
} // namespace pax
