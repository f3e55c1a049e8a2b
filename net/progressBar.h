#pragma once

#include <QString>

namespace pax {

// The progress bar control a window lends to a progress display; the window keeps it alive while
// the display exists.
class progressBar {
public:
    virtual ~progressBar() = default;
    virtual int width() const = 0; // in pixels
    virtual int maximum() const = 0;
    virtual void setMaximum(int maximum) = 0;
    virtual int value() const = 0;
    virtual void setValue(int value) = 0;
    virtual bool isVisible() const = 0;
    virtual void setVisible(bool visible) = 0;
};

// The caption shown with a progress display.
class captionLabel {
public:
    virtual ~captionLabel() = default;
    virtual QString text() const = 0;
    virtual void setText(const QString& text) = 0;
};

} // namespace pax
