#pragma once

#include "settings/TextStyleTarget.h"

#include <QColor>
#include <QFont>
#include <QTextCharFormat>

namespace pax::fontAttributes {

// One style attribute read from a font and a text colour (see TextStyleTarget for the values).
Variant get(const QFont& font, const QColor& color, TextAttribute which);
// Sizes above this are drawn at it: a stored style (which a peer's settings can carry) never makes
// a font too large to lay out.
constexpr double kLargestPointSize = 400;

// Sets one attribute on a font or the colour; a size that is not positive is ignored.
void set(QFont& font, QColor& color, TextAttribute which, const Variant& value);
// A character format that changes only that attribute, for merging into styled text.
QTextCharFormat formatOf(TextAttribute which, const Variant& value);

} // namespace pax::fontAttributes
