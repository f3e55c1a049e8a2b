#include "settings/widgets/fontStyleTarget.h"

#include "settings/widgets/fontAttributes.h"

namespace pax {

Variant fontStyleTarget::attribute(TextAttribute which) const {
    return fontAttributes::get(m_font, m_color, which);
}

// A font this machine lacks is drawn in the desktop's general font rather than in whatever the
// font matcher picks.
void fontStyleTarget::setAttribute(TextAttribute which, const Variant& value) {
    const Variant drawn =
        which == TextAttribute::Font ? Variant(fontAttributes::drawnFamily(value.toText())) : value;
    fontAttributes::set(m_font, m_color, which, drawn);
}

} // namespace pax
