/*
 * Converts an icon between its text and its pixel array. Both directions walk the pixels in stored
 * order, six characters each, so text made by toText reads back as an equal picture.
 */
#include "messenger/iconPicture.h"

#include "core/stringUtilities.h"

namespace pax {

namespace {

// The value of the leading hexadecimal digits of the two characters at position.
quint32 pairAt(QStringView text, qsizetype position) {
    // Stops at the first character that is no digit: "4G" gives 4, not 64, and "G4" gives 0.
    quint32 value = 0;
    for (qsizetype i = position; i < position + 2 && i < text.size(); ++i) {
        const int digit = stringUtilities::hexDigit(text[i]);
        if (digit < 0) {
            break;
        }
        value = value * 16 + quint32(digit);
    }
    return value;
}

void appendHex(QString& text, quint32 component) {
    // The masks keep the low eight bits, so toText can pass a shifted pixel with its higher
    // colours still in place.
    static constexpr char kDigits[] = "0123456789ABCDEF";
    text += QLatin1Char(kDigits[(component >> 4) & 0xF]);
    text += QLatin1Char(kDigits[component & 0xF]);
}

} // namespace

iconPicture iconPicture::fromText(QStringView text) {
    iconPicture picture;
    for (qsizetype pixel = 0; pixel < qsizetype(picture.m_pixels.size()); ++pixel) {
        const qsizetype at = pixel * 6;
        picture.m_pixels[size_t(pixel)] =
            pairAt(text, at) << 16 | pairAt(text, at + 2) << 8 | pairAt(text, at + 4);
    }
    return picture;
}

QString iconPicture::toText() const {
    QString text;
    text.reserve(textLength);
    for (const quint32 rgb : m_pixels) {
        appendHex(text, rgb >> 16);
        appendHex(text, rgb >> 8);
        appendHex(text, rgb);
    }
    return text;
}

} // namespace pax
