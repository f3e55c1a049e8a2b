#pragma once

#include <QWidget>

class QComboBox;

namespace pax {

class aHash;
class hash;

// The Preferences window's Appearance page: the roster's text styles, the on-line and off-line
// colours, the choice of status colouring and the two samples. Every edit goes into the window's
// pending changes; nothing is stored here.
class prefsAppearanceTab : public QWidget {
public:
    // changes: the window's pending changes; it must outlive the page.
    explicit prefsAppearanceTab(aHash& changes, QWidget* parent = nullptr);
    ~prefsAppearanceTab() override;

    // Copies the two styles, both colours and the colouring choice out of settings (the main
    // settings, or a table of defaults) and shows them; nothing is taken for an edit meanwhile.
    void setup(const hash& settings);
    // Factory Defaults while this page is shown: the shown style, both colours and the colouring
    // choice from defaults go into the pending changes and the controls.
    void factoryDefaults(const hash& defaults);
    // The hidden selector of the edited style; it lies outside the tab panel, so the window
    // places it.
    QComboBox* textStyleSelect_pop() const { return m_textStyleSelect; }

private:
    aHash& m_changes;
    QComboBox* m_textStyleSelect = nullptr;
};

} // namespace pax
