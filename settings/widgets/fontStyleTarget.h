#pragma once

#include "settings/TextStyleTarget.h"

#include <QColor>
#include <QFont>

namespace pax {

// A font and a colour as a style target: what a list box or a drawing context takes. A font
// family that is not installed is drawn in the desktop's general font.
class fontStyleTarget : public TextStyleTarget {
public:
    explicit fontStyleTarget(const QFont& font, const QColor& color = QColor())
        : m_font(font), m_color(color) {}

    Variant attribute(TextAttribute which) const override;
    void setAttribute(TextAttribute which, const Variant& value) override;

    const QFont& font() const { return m_font; }
    const QColor& color() const { return m_color; }

private:
    QFont m_font;
    QColor m_color;
};

} // namespace pax
