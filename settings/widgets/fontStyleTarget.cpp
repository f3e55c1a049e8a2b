#include "settings/widgets/fontStyleTarget.h"

#include "settings/widgets/fontAttributes.h"

namespace pax {

Variant fontStyleTarget::attribute(TextAttribute which) const {
    return fontAttributes::get(m_font, m_color, which);
}

void fontStyleTarget::setAttribute(TextAttribute which, const Variant& value) {
    fontAttributes::set(m_font, m_color, which, value);
}

} // namespace pax
