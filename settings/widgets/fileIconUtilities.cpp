/*
 * Converts small icons between pictures and hexadecimal text and draws file icons into pictures.
 * The text has no place for transparency, so white stands for it: encoding writes only the
 * colours, and both decoding and drawing finish by turning white pixels transparent. Encoding and
 * decoding run under reportFailures, which supplies an empty text or a null picture on failure.
 */
#include "settings/widgets/fileIconUtilities.h"

#include "core/Exceptions.h"
#include "core/reportFailures.h"
#include "core/stringUtilities.h"

#include <QPainter>

namespace pax::fileIconUtilities {

namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";
const QRgb kTransparentWhite = qRgba(255, 255, 255, 0);

// Writes the high digit first: 200 is 0xC8 and becomes "C8". Only the low 8 bits of the component
// count.
void appendHex(QString& text, int component) {
    text += QLatin1Char(kHexDigits[(component >> 4) & 0xF]);
    text += QLatin1Char(kHexDigits[component & 0xF]);
}

// The value of the leading hexadecimal digits of the two characters at position.
int pairAt(const QString& text, qsizetype position) {
    // Stops at the first character that is no digit, so "7G" reads as 7 and "G7" as 0; a position
    // past the end also gives 0.
    int value = 0;
    for (qsizetype i = position; i < position + 2 && i < text.size(); ++i) {
        const int digit = stringUtilities::hexDigit(text[i]);
        if (digit < 0) {
            break;
        }
        value = value * 16 + digit;
    }
    return value;
}

void makeWhiteTransparent(QImage& picture) {
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            // The mask drops alpha, so white of whatever opacity matches. The replacement keeps
            // its white colour bits, so such a pixel is encoded as "FFFFFF" again and decodes as
            // transparent.
            if ((picture.pixel(x, y) & 0xFFFFFF) == 0xFFFFFF) {
                picture.setPixel(x, y, kTransparentWhite);
            }
        }
    }
}

QString encode(const QImage& picture) {
    if (picture.isNull()) {
        throw NilObjectException("no picture");
    }
    const QImage pixels = picture.convertToFormat(QImage::Format_ARGB32);
    QString text;
    text.reserve(iconTextLength);
    for (int y = 0; y < iconSide; ++y) {
        for (int x = 0; x < iconSide; ++x) {
            // valid() guards pictures smaller than 16 by 16, as pixel() must not be asked for a
            // position outside the image.
            const QRgb rgb = pixels.valid(x, y) ? pixels.pixel(x, y) : 0;
            appendHex(text, qRed(rgb));
            appendHex(text, qGreen(rgb));
            appendHex(text, qBlue(rgb));
        }
    }
    return text;
}

} // namespace

QString encodeIcon(const QImage& picture) {
    // The failure's name is picked before encode() runs, because the null check inside it only
    // throws.
    return reportFailures(picture.isNull() ? QStringLiteral("fileIconUtilities.endodeIcon.picture")
                                           : QStringLiteral("fileIconUtilities.endodeIcon"),
                          QString(), [&] { return encode(picture); });
}

QImage decodeIcon(const QString& text) {
    return reportFailures(QStringLiteral("fileIconUtilities.decodeIcon"), QImage(), [&] {
        QImage picture(iconSide, iconSide, QImage::Format_ARGB32);
        for (int pixel = 0; pixel < iconSide * iconSide; ++pixel) {
            // Six digits per pixel: pixel 17 starts at character 102 and lands in column 1 of row
            // 1.
            const qsizetype at = qsizetype(pixel) * 6;
            picture.setPixel(pixel % iconSide, pixel / iconSide,
                             qRgb(pairAt(text, at), pairAt(text, at + 2), pairAt(text, at + 4)));
        }
        makeWhiteTransparent(picture);
        return picture;
    });
}

QImage getFileIconAsPicture(const QString& file, int size, const fileIconSource& icons) {
    const int side = size == 1 ? iconSide : size == 2 ? 2 * iconSide : 0;
    if (side == 0) {
        return QImage();
    }
    // The white ground lets soft icon edges blend into it, and what stays pure white is cleared at
    // the end. A null icon therefore gives a fully transparent picture, not a null one.
    QImage picture(side, side, QImage::Format_ARGB32);
    picture.fill(Qt::white);
    const QIcon icon = icons.iconFor(file);
    if (!icon.isNull()) {
        // The painter lives only in this block, so painting has ended before the pixels are
        // rewritten below. The target rectangle stretches a pixmap that comes back smaller than
        // asked.
        QPainter painter(&picture);
        painter.drawPixmap(QRect(0, 0, side, side), icon.pixmap(QSize(side, side), 1.0));
    }
    makeWhiteTransparent(picture);
    return picture;
}

QImage getFileIconAsPicture(const QString& file, int size) {
    return getFileIconAsPicture(file, size, themeFileIcons());
}

} // namespace pax::fileIconUtilities
