/*
 * Drives a pop-up button through widget calls and checks how its caption is cut to the room beside
 * the icon, how its normal and dimmed pictures are drawn, and what a mouse press does with the
 * attached menu. Text is measured in the button's own font, so the tests do not depend on one
 * font. Sizes are set before icon and caption so that both are worked out for the final size. The
 * press tests use a menu that inspects the button while open, or a real one on a recording
 * backend.
 */
#include "controls/bevelPopUp.h"

#include "tests/controls/RecordingMenuBackend.h"

#include <QColor>
#include <QFontMetrics>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace pax {
namespace {

const QString kEllipsis = QStringLiteral("…");

QImage filledIcon(const QColor& colour, int size = 16) {
    QImage icon(size, size, QImage::Format_ARGB32);
    icon.fill(colour);
    return icon;
}

int textWidth(const bevelPopUp& button, const QString& text) {
    return QFontMetrics(button.font()).horizontalAdvance(text);
}

// With no icon, 15 of the 100 pixels are kept from the text: room 85, starting at 3. A 16 pixel
// icon takes 19 more, so the room drops to 66 and the start moves to 22.
TEST(BevelPopUp, RoomAndOffsetOfTheCaptionFollowTheIcon) {
    bevelPopUp button;
    button.resize(100, 24);
    button.setCaption(QStringLiteral("x"));
    EXPECT_EQ(button.ButtonType, 1);
    EXPECT_EQ(button.captionRoom(), 85);
    EXPECT_EQ(button.captionDelta(), 3);

    button.setIcon(filledIcon(Qt::red));
    button.setCaption(QStringLiteral("x"));
    EXPECT_EQ(button.captionRoom(), 66);
    EXPECT_EQ(button.captionDelta(), 22);
}

TEST(BevelPopUp, ACaptionTooWideIsCutToTheLongestFittingStartWithAnEllipsis) {
    bevelPopUp button;
    button.resize(100, 24);
    const QString text = QStringLiteral("Quarterly report for the whole workgroup.pdf");
    ASSERT_GT(textWidth(button, text), button.captionRoom());

    button.setCaption(text);
    const QString shown = button.shownCaption();
    ASSERT_TRUE(shown.endsWith(kEllipsis));
    const QString kept = shown.chopped(kEllipsis.size());
    EXPECT_FALSE(kept.isEmpty());
    EXPECT_TRUE(text.startsWith(kept));
    EXPECT_LE(textWidth(button, shown), button.captionRoom());
    // One character more would not have fitted.
    EXPECT_GT(textWidth(button, text.left(kept.size() + 1) + kEllipsis), button.captionRoom());
    EXPECT_EQ(button.getCaption(), text);

    button.setCaption(QStringLiteral("Notes"));
    EXPECT_EQ(button.shownCaption(), QStringLiteral("Notes"));
}

TEST(BevelPopUp, NarrowRoomsFallBackToTwoCharactersOrTheWholeText) {
    bevelPopUp button;
    const QString text = QStringLiteral("WWWWWWWW");
    const int ellipsis = textWidth(button, kEllipsis);
    // Confirms for the font in use that a room of ellipsis + 1 holds the ellipsis but not one W
    // with it. The 15 added to the widths below is the part an iconless button keeps from its
    // text.
    ASSERT_GT(textWidth(button, QStringLiteral("W") + kEllipsis), ellipsis + 1);

    // "…" fits but no character with it: the first two characters, no ellipsis.
    button.resize(ellipsis + 1 + 15, 24);
    button.setCaption(text);
    EXPECT_EQ(button.shownCaption(), QStringLiteral("WW"));

    // "…" alone takes the whole room: nothing is cut.
    button.resize(ellipsis + 15, 24);
    button.setCaption(text);
    EXPECT_EQ(button.shownCaption(), text);
    EXPECT_EQ(button.getCaption(), text);
}

// Each of these characters takes two UTF-16 units, so the two that are kept are four units long.
// Counting units instead would keep one character, and cutting inside a pair would leave a lone
// surrogate.
TEST(BevelPopUp, ACutNeverSplitsACharacterOutsideTheBasicPlane) {
    bevelPopUp button;
    const QString text = QString::fromUcs4(U"\U0001F600\U0001F600\U0001F600\U0001F600");
    const int ellipsis = textWidth(button, kEllipsis);
    button.resize(ellipsis + 1 + 15, 24);
    button.setCaption(text);
    EXPECT_EQ(button.shownCaption().toUcs4().size(), 2);
    EXPECT_TRUE(text.startsWith(button.shownCaption()));
}

// Picture 96 x 20 on a 100 x 24 control: the triangle's tip at (90, 18).
struct pictureGeometry {
    static constexpr int x0 = 90;
    static constexpr int y0 = 18;
};

// Both edges are included, as QRect's right() and bottom() are the last column and row inside it.
// An empty area compares equal, and the area must lie within both images because QImage::pixel()
// needs valid coordinates.
bool sameAround(const QImage& a, const QImage& b, const QRect& area) {
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (a.pixel(x, y) != b.pixel(x, y)) {
                return false;
            }
        }
    }
    return true;
}

TEST(BevelPopUp, ThePictureHoldsTheIconTheTriangleAndOnlyAPositiveBadge) {
    bevelPopUp button;
    button.resize(100, 24);
    button.setIcon(filledIcon(Qt::blue));
    const QImage plain = button.normalPicture();
    ASSERT_EQ(plain.size(), QSize(96, 20));
    EXPECT_EQ(plain.pixel(2, 2), QColor(Qt::blue).rgb());    // icon at left 2, centred
    EXPECT_EQ(qAlpha(plain.pixel(1, 10)), 0);                // white is transparent
    EXPECT_EQ(plain.pixel(90, 18), QColor(Qt::black).rgb()); // the tip
    EXPECT_EQ(plain.pixel(86, 14), QColor(Qt::black).rgb()); // the base, 9 wide
    EXPECT_EQ(plain.pixel(94, 14), QColor(Qt::black).rgb());
    EXPECT_EQ(qAlpha(plain.pixel(95, 14)), 0);
    EXPECT_EQ(qAlpha(plain.pixel(90, 13)), 0);

    // Columns 82 to 95 and rows 0 to 10, the corner above the triangle. The triangle begins at row
    // 14, so a change caused by the number can be told from a change to it.
    const QRect badge(pictureGeometry::x0 - 8, 0, 14, pictureGeometry::y0 - 7);
    for (const qint32 none : {0, -3}) {
        button.setSmallNum(none);
        EXPECT_TRUE(sameAround(button.normalPicture(), plain, badge)) << none;
    }
    button.setSmallNum(12);
    EXPECT_FALSE(sameAround(button.normalPicture(), plain, badge));
    // The number leaves the triangle and the icon alone.
    const QRect triangle(pictureGeometry::x0 - 4, pictureGeometry::y0 - 4, 9, 5);
    EXPECT_TRUE(sameAround(button.normalPicture(), plain, triangle));
}

TEST(BevelPopUp, TheDarkenedCopyKeepsHueAndSaturationAndLeavesWhiteTransparent) {
    // Value 0.9 must come down to 0.5. Halving it would give 0.45, outside the tolerance of 0.01,
    // so the check pins the resulting value.
    const QColor bright = QColor::fromHsvF(0.55f, 0.6f, 0.9f);
    bevelPopUp button;
    button.resize(100, 24);
    button.setIcon(filledIcon(bright));

    // fromRgba() keeps the pixel's alpha. A QColor built directly from a QRgb drops it, and the
    // alpha check below would then pass for a transparent pixel too.
    const QColor dark = QColor::fromRgba(button.dimmedPicture().pixel(5, 10));
    EXPECT_NEAR(dark.valueF(), 0.5, 0.01);
    EXPECT_NEAR(dark.hsvHueF(), bright.hsvHueF(), 0.01);
    EXPECT_NEAR(dark.hsvSaturationF(), bright.hsvSaturationF(), 0.02);
    EXPECT_EQ(dark.alpha(), 255);

    const QRgb white = button.dimmedPicture().pixel(1, 10);
    EXPECT_EQ(qAlpha(white), 0);
    EXPECT_EQ(white & 0xFFFFFF, 0xFFFFFFu);
}

TEST(BevelPopUp, AControlOfNoWidthBuildsNoPictures) {
    bevelPopUp button;
    button.resize(0, 24);
    button.setIcon(filledIcon(Qt::red));
    button.setSmallNum(3);
    EXPECT_TRUE(button.normalPicture().isNull());
    EXPECT_TRUE(button.dimmedPicture().isNull());
    EXPECT_EQ(button.getIcon().size(), QSize(16, 16));
}

TEST(BevelPopUp, ResizingRebuildsPicturesAndRecutsTheCaption) {
    bevelPopUp button;
    button.resize(100, 24);
    button.setIcon(filledIcon(Qt::red));
    const QString text = QStringLiteral("Quarterly report for the whole workgroup.pdf");
    button.setCaption(text);
    button.resize(400, 30);
    // Qt holds back the resize event of a hidden widget until it is shown, so the rebuild is
    // called by hand. The pictures then measure 400 - 4 by 30 - 4.
    button.resized();
    EXPECT_EQ(button.normalPicture().size(), QSize(396, 26));
    EXPECT_EQ(button.shownCaption(), text);
}

// A menu that notes how the button looked while it was open, and answers with itself.
class probeMenu : public HCMenu {
public:
    probeMenu(MenuBackend& backend, bevelPopUp& button) : HCMenu(backend), m_button(button) {}
    // Runs in the middle of the button's press handling, the moment at which its pressed look can
    // be observed: once the press call returns, the button is back to normal. Returning itself
    // stands for a choice, null for none.
    HCMenu* Open(qint32 x, qint32 y, QWidget* window) override {
        at = QPoint(x, y);
        shownWindow = window;
        downWhileOpen = m_button.isDown();
        dimmedWhileOpen = m_button.shownPicture() == m_button.dimmedPicture();
        return answer ? this : nullptr;
    }

    bool answer = true;
    QPoint at;
    QWidget* shownWindow = nullptr;
    bool downWhileOpen = false;
    bool dimmedWhileOpen = false;

private:
    bevelPopUp& m_button;
};

struct pressFixture {
    pressFixture() {
        window.resize(300, 200);
        button.move(30, 40);
        button.resize(100, 24);
        button.setIcon(filledIcon(Qt::darkGreen));
        button.setCaption(QStringLiteral("Files"));
    }
    void press() { QTest::mousePress(&button, Qt::LeftButton, {}, QPoint(10, 8)); }
    bool normal() const {
        return !button.isDown() && button.shownPicture() == button.normalPicture();
    }

    test::RecordingMenuBackend menus;
    // Declared before the button so that it is destroyed after it. The other way round, the window
    // would delete its child, which is a member and was not allocated with new.
    QWidget window;
    bevelPopUp button{&window};
};

TEST(BevelPopUp, APressOpensTheMenuBelowAndReportsItsAnswer) {
    pressFixture f;
    auto menu = std::make_shared<probeMenu>(f.menus, f.button);
    f.button.Menu = menu;
    QSignalSpy downs(&f.button, &bevelPopUp::MouseDown);
    QSignalSpy changes(&f.button, &bevelPopUp::Change);

    f.press();
    EXPECT_EQ(downs.size(), 1);
    EXPECT_EQ(downs.at(0).at(0).toInt(), 10);
    EXPECT_TRUE(menu->downWhileOpen);
    EXPECT_TRUE(menu->dimmedWhileOpen);
    // The menu opens 1 pixel in and 4 below the button's height of 24, in screen coordinates.
    EXPECT_EQ(menu->at, f.button.mapToGlobal(QPoint(1, 28)));
    EXPECT_EQ(menu->shownWindow, &f.window);
    ASSERT_EQ(changes.size(), 1);
    EXPECT_EQ(changes.at(0).at(0).value<HCMenu*>(), menu.get());
    EXPECT_TRUE(f.normal());

    menu->answer = false;
    f.press();
    ASSERT_EQ(changes.size(), 2);
    EXPECT_EQ(changes.at(1).at(0).value<HCMenu*>(), nullptr);
    EXPECT_TRUE(f.normal());
}

TEST(BevelPopUp, TheRealMenuShowsJustBelowTheButtonAndADismissalReportsNothing) {
    pressFixture f;
    auto menu = std::make_shared<HCMenu>(f.menus);
    for (const QString& name : {QStringLiteral("a.txt"), QStringLiteral("b.txt")}) {
        menu->Items.append(std::make_shared<ConItem>(name));
    }
    f.button.Menu = menu;
    QSignalSpy changes(&f.button, &bevelPopUp::Change);

    // The answer is prepared first because the menu opens and closes within press(), which leaves
    // no later point to give it.
    f.menus.dismiss();
    f.press();
    ASSERT_EQ(f.menus.shows.size(), 1);
    EXPECT_EQ(f.menus.shows[0].at, f.button.mapToGlobal(QPoint(1, 28)));
    EXPECT_EQ(f.menus.shows[0].texts(), QStringList({"a.txt", "b.txt"}));
    ASSERT_EQ(changes.size(), 1);
    EXPECT_EQ(changes.at(0).at(0).value<HCMenu*>(), nullptr);
    EXPECT_TRUE(f.normal());

    f.menus.chooseText(QStringLiteral("b.txt"));
    f.press();
    ASSERT_EQ(changes.size(), 2);
    EXPECT_EQ(changes.at(1).at(0).value<HCMenu*>(), menu.get());
    EXPECT_EQ(menu->SelectedItem, 1);
    EXPECT_TRUE(f.normal());
    EXPECT_TRUE(f.menus.menus.empty());
}

// Change is the reply to a press even with no menu to open. It carries null, just as for a
// dismissal, and the button does not stay down.
TEST(BevelPopUp, APressWithoutAMenuOnlyReportsNothingChosen) {
    pressFixture f;
    QSignalSpy changes(&f.button, &bevelPopUp::Change);
    f.press();
    ASSERT_EQ(changes.size(), 1);
    EXPECT_EQ(changes.at(0).at(0).value<HCMenu*>(), nullptr);
    EXPECT_TRUE(f.normal());
}

} // namespace
} // namespace pax
