#pragma once

#include "settings/widgets/fileIconSource.h"

#include <QImage>
#include <QString>

namespace pax::fileIconUtilities {

constexpr int iconSide = 16;
constexpr qsizetype iconTextLength = iconSide * iconSide * 6;

// The icon text of the picture's top left 16 by 16 pixels: per pixel, row by row, red, green and
// blue as two upper-case hexadecimal digits each. Pixels the picture lacks read as black; a null
// picture is reported as "fileIconUtilities.endodeIcon.picture" and gives "".
QString encodeIcon(const QImage& picture);
// A 16 by 16 picture from an icon text, white pixels transparent. Digits are read in either
// case; a missing pair or one without hexadecimal digits reads as 0, text beyond the 256th pixel
// is ignored.
QImage decodeIcon(const QString& text);

// The file's icon drawn on white at 16 by 16 (size 1) or 32 by 32 (size 2), white transparent;
// a null picture for any other size.
QImage getFileIconAsPicture(const QString& file, int size, const fileIconSource& icons);
QImage getFileIconAsPicture(const QString& file, int size);

} // namespace pax::fileIconUtilities
