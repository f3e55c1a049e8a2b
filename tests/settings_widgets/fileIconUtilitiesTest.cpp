/*
 * Checks the conversion of a 16 by 16 picture to hexadecimal text and back, and the drawing of a
 * file's icon as a picture. Encoding ignores transparency, while decoding makes white pixels
 * transparent, so a picture survives the round trip in its colours. The icon tests pass in a
 * source with a fixed icon to get known pixels; the last one uses the desktop theme and checks
 * just the size.
 */
#include "settings/widgets/fileIconUtilities.h"

#include "tests/support/RecordingReportHost.h"

#include <QPainter>
#include <QTemporaryFile>

#include <gtest/gtest.h>

namespace pax {
namespace {

using namespace fileIconUtilities;

QImage filled(int side, QColor color) {
    QImage picture(side, side, QImage::Format_RGB32);
    picture.fill(color);
    return picture;
}

TEST(IconText, WhiteIsAllFAndEachPixelIsSixUpperCaseDigits) {
    // 16 x 16 pixels at six digits each make 1536 characters.
    EXPECT_EQ(encodeIcon(filled(16, Qt::white)), QString(1536, u'F'));

    QImage picture = filled(16, Qt::white);
    picture.setPixel(0, 0, qRgb(255, 0, 0));
    picture.setPixel(1, 0, qRgb(10, 11, 12));
    picture.setPixel(0, 1, qRgb(0xAB, 0xCD, 0xEF));
    const QString text = encodeIcon(picture);
    EXPECT_EQ(text.size(), 1536);
    // 10, 11 and 12 become 0A0B0C: the leading zeros keep each pixel six digits wide.
    EXPECT_TRUE(text.startsWith("FF00000A0B0CFFFFFF"));
    EXPECT_EQ(text.mid(16 * 6, 6), "ABCDEF") << "rows follow each other from the top";
}

TEST(IconText, OnlyTheTopLeftCornerCounts) {
    QImage large = filled(40, Qt::white);
    // Column 16 and row 16 are the first ones outside the encoded corner, so these black pixels
    // must leave no trace.
    large.setPixel(16, 0, qRgb(0, 0, 0));
    large.setPixel(0, 16, qRgb(0, 0, 0));
    EXPECT_EQ(encodeIcon(large), QString(1536, u'F'));

    const QString small = encodeIcon(filled(8, Qt::white));
    // Eight white pixels fill the first 48 digits of the row, and the eight missing columns fill
    // the other 48 with zeros.
    EXPECT_EQ(small.left(48), QString(48, u'F'));
    EXPECT_EQ(small.mid(48, 48), QString(48, u'0')) << "pixels the picture lacks read as black";
}

TEST(IconText, ANullPictureIsReported) {
    RecordingReportHost host;
    EXPECT_EQ(encodeIcon(QImage()), "");
    ASSERT_EQ(host.shownReports.size(), 1);
    EXPECT_TRUE(host.shownReports[0].contains("fileIconUtilities.endodeIcon.picture"));
}

TEST(IconText, DecodingGivesBackTheColoursWithWhiteTransparent) {
    QImage picture(16, 16, QImage::Format_RGB32);
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            // The other pixels have a blue of 200, so none of them can be white by chance and turn
            // transparent.
            picture.setPixel(x, y, (x + y) % 3 == 0 ? qRgb(255, 255, 255) : qRgb(x * 16, y, 200));
        }
    }
    const QImage back = decodeIcon(encodeIcon(picture));
    ASSERT_EQ(back.size(), QSize(16, 16));
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            const QRgb pixel = back.pixel(x, y);
            // The alpha byte is masked off because the source is opaque throughout, while decoded
            // white has alpha 0.
            EXPECT_EQ(pixel & 0xFFFFFF, picture.pixel(x, y) & 0xFFFFFF) << x << "," << y;
            EXPECT_EQ(qAlpha(pixel), (x + y) % 3 == 0 ? 0 : 255) << x << "," << y;
        }
    }
    EXPECT_EQ(encodeIcon(back), encodeIcon(picture)) << "transparent white still reads as white";
}

TEST(IconText, DecodingIsLenientAboutShortAndOddTexts) {
    // Digits are read in pairs, each up to the first character that is not hexadecimal: "F?" gives
    // 15, "G1" and " 7" give 0, and the lone "5" of "12345" gives 5. Missing digits count as 0,
    // and digits past the 1536th are ignored.
    const struct {
        QString text;
        QRgb first;
        QRgb second;
    } cases[] = {
        {"", qRgb(0, 0, 0), qRgb(0, 0, 0)},
        {"ff8000aBcDeF", qRgb(255, 128, 0), qRgb(0xAB, 0xCD, 0xEF)},
        {"F?G1 7", qRgb(15, 0, 0), qRgb(0, 0, 0)},
        {"12345", qRgb(0x12, 0x34, 0x05), qRgb(0, 0, 0)},
        {QString(1536, u'0') + "FFFFFF", qRgb(0, 0, 0), qRgb(0, 0, 0)},
    };
    for (const auto& c : cases) {
        const QImage picture = decodeIcon(c.text);
        EXPECT_EQ(picture.pixel(0, 0), c.first) << c.text.left(20).toStdString();
        EXPECT_EQ(picture.pixel(1, 0), c.second) << c.text.left(20).toStdString();
        // qRgb sets alpha 255, so pixels without digits must be opaque black, not transparent.
        EXPECT_EQ(picture.pixel(15, 15), qRgb(0, 0, 0));
    }
}

// A source that gives every file the same icon.
class FixedIcon : public fileIconSource {
public:
    explicit FixedIcon(QIcon icon) : m_icon(std::move(icon)) {}
    QIcon iconFor(const QString&) const override { return m_icon; }

private:
    QIcon m_icon;
};

// The red quarter covers 32 of 64 pixels each way. Scaled to 16 it ends at pixel 7, and scaled to
// 32 at pixel 15, so pixel 15, 15 is clear in the small picture and red in the large one.
QIcon redSquareIcon() {
    QPixmap pixmap(64, 64);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.fillRect(0, 0, 32, 32, Qt::red);
    return QIcon(pixmap);
}

TEST(FileIcon, IsDrawnOnTransparentWhiteInTheAskedSize) {
    const FixedIcon icons(redSquareIcon());
    const QImage small = getFileIconAsPicture("/any", 1, icons);
    ASSERT_EQ(small.size(), QSize(16, 16));
    EXPECT_EQ(small.pixel(0, 0), qRgb(255, 0, 0));
    // The clear pixels hold white under alpha 0; with black there, the encoded icon would get a
    // black background.
    EXPECT_EQ(small.pixel(15, 15), qRgba(255, 255, 255, 0));
    EXPECT_TRUE(encodeIcon(small).startsWith("FF0000"));

    const QImage large = getFileIconAsPicture("/any", 2, icons);
    ASSERT_EQ(large.size(), QSize(32, 32));
    EXPECT_EQ(large.pixel(15, 15), qRgb(255, 0, 0));

    // Size codes other than 1 and 2 give a null picture instead of falling back to a default.
    for (int size : {0, 3, -1}) {
        EXPECT_TRUE(getFileIconAsPicture("/any", size, icons).isNull()) << size;
    }
    // An empty icon draws nothing, which leaves the white background and so a text of F digits.
    EXPECT_EQ(encodeIcon(getFileIconAsPicture("/any", 1, FixedIcon(QIcon()))), QString(1536, u'F'));
}

TEST(FileIcon, TheDesktopThemeGivesAPictureForARealFile) {
    QTemporaryFile file;
    ASSERT_TRUE(file.open());
    EXPECT_EQ(getFileIconAsPicture(file.fileName(), 1).size(), QSize(16, 16));
}

} // namespace
} // namespace pax
