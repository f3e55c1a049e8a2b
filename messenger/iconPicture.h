#pragma once

#include <QString>

#include <array>

namespace pax {

// A 16 by 16 envelope icon as its pixels (0xRRGGBB each), without a picture library: the engine
// only keeps icons and writes them back as text; the windows turn them into pictures.
class iconPicture {
public:
    static constexpr int side = 16;
    static constexpr qsizetype textLength = side * side * 6;

    // Reads an icon text as the icon codec does: per pixel, row by row, two hexadecimal digits
    // each of red, green and blue, in either letter case. A pair that is missing or starts with
    // no digit reads as 0; text beyond the last pixel is ignored.
    static iconPicture fromText(QStringView text);
    // The icon text: textLength upper-case hexadecimal digits.
    QString toText() const;

    quint32 pixel(int x, int y) const { return m_pixels.at(size_t(y * side + x)); }
    bool operator==(const iconPicture&) const = default;

private:
    std::array<quint32, side * side> m_pixels{};
};

} // namespace pax
