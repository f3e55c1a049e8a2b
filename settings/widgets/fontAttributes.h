#pragma once

#include "settings/TextStyleTarget.h"

#include <QColor>
#include <QFont>
#include <QTextCharFormat>

namespace pax::fontAttributes {

// Stored sizes are those of a 72-dpi screen, where a point is a pixel: a style's size is drawn
// as that many pixels, so a stored style looks as large here as it was meant to, beside the
// windows' own pixel-sized text.

// One style attribute read from a font and a text colour (see TextStyleTarget for the values).
Variant get(const QFont& font, const QColor& color, TextAttribute which);
// Sizes above this are drawn at it: a stored style (which a peer's settings can carry) never makes
// a font too large to lay out.
constexpr double kLargestSize = 400;

// Sets one attribute on a font or the colour; a size below one pixel is ignored.
void set(QFont& font, QColor& color, TextAttribute which, const Variant& value);
// A character format that changes only that attribute, for merging into styled text.
QTextCharFormat formatOf(TextAttribute which, const Variant& value);

// The family that draws a style's font: the font itself when it is installed, else the
// desktop's general font, which stands in for it.
QString drawnFamily(const QString& family);
// The name of the installed font that text in family is actually drawn with.
QString familyInUse(const QString& family);

} // namespace pax::fontAttributes
