/*
 * Holds in memory what a progress display writes to its bar and caption, so a test can read it
 * back without a screen. The bar stores each value as given, with no limiting to its maximum.
 */
#pragma once

#include "net/progressBar.h"

#include <QString>

namespace pax {

// A progress bar and a caption label that only remember what they were given.
class FakeBar : public progressBar {
public:
    int width() const override { return pixels; }
    int maximum() const override { return m_maximum; }
    void setMaximum(int maximum) override { m_maximum = maximum; }
    int value() const override { return m_value; }
    void setValue(int value) override {
        m_value = value;
        // Counts calls, not differences: setting 5 twice adds two.
        ++valueChanges;
    }
    bool isVisible() const override { return m_visible; }
    void setVisible(bool visible) override { m_visible = visible; }

    int pixels = 200;
    int valueChanges = 0;

private:
    int m_maximum = 0;
    int m_value = 0;
    bool m_visible = false;
};

class FakeCaption : public captionLabel {
public:
    QString text() const override { return m_text; }
    void setText(const QString& text) override { m_text = text; }

private:
    QString m_text;
};

} // namespace pax
