#pragma once

#include "core/Variant.h"

namespace pax {

// The six attributes a text style carries.
enum class TextAttribute { Font, Size, Color, Underline, Bold, Italic };

// Something a text style is read from and applied to: a whole text field, its selection, a list
// box's font, a drawing context. Values are text (font name), number (size in 72-dpi points,
// drawn as pixels), Color, and booleans for underline, bold and italic.
class TextStyleTarget {
public:
    virtual ~TextStyleTarget() = default;
    // The attribute when the whole target shares one value; nil when it is mixed.
    virtual Variant attribute(TextAttribute which) const = 0;
    virtual void setAttribute(TextAttribute which, const Variant& value) = 0;
};

} // namespace pax
