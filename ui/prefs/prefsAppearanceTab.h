#pragma once

#include "controls/editFieldUndoableKeyChecker.h"
#include "core/Variant.h"

#include <QPoint>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class QCheckBox;
class QColorDialog;
class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QTreeWidget;

namespace pax {

class TextAttributes;
class aHash;
class hash;
class textStatusList;

// The Preferences window's Appearance page: the roster's text styles, the on-line and off-line
// colours, the choice of status colouring and the two samples. Every edit goes into the window's
// pending changes; nothing is stored here.
class prefsAppearanceTab : public QWidget {
public:
    // Where the page's origin lies in the Preferences window: the page's controls stand at their
    // window positions less this.
    static constexpr QPoint kOriginInWindow{20, 40};
    // Sizes outside this range are drawn at its nearest end; the style keeps the typed size.
    static constexpr qint32 kSmallestDrawnSize = 1;
    static constexpr qint32 kLargestDrawnSize = 400;

    // changes: the window's pending changes; it must outlive the page.
    explicit prefsAppearanceTab(aHash& changes, QWidget* parent = nullptr);
    ~prefsAppearanceTab() override;

    // Copies the two styles, both colours and the colouring choice out of settings (the main
    // settings, or a table of defaults) and shows them; nothing is taken for an edit meanwhile.
    void setup(const hash& settings);
    // Factory Defaults while this page is shown: the shown style, both colours and the colouring
    // choice from defaults go into the pending changes and the controls. The other style keeps
    // its edit copy, so the window's setup over the stored settings and the pending changes shows
    // the same afterwards.
    void factoryDefaults(const hash& defaults);
    // The hidden selector of the edited style; it lies outside the tab panel, so the window
    // places it.
    QComboBox* textStyleSelect_pop() const { return m_textStyleSelect; }

    // Shows the style at index of textStyles; every change event this raises reaches the
    // handlers (none records while inSetup).
    void setupTextStyle(int index);
    // "styleMainWindow" at the selector's row 0, "styleFloatingWindow" at row 1, else empty.
    QString getCurrentTextStylePref() const;
    // Index 0: the style on the sample list; any other: the compact sample's style.
    void setSampleStyle(const std::shared_ptr<TextAttributes>& style, int index);

    void textStyleSelect_pop_Change();
    void textFont_pop_Change();
    void textSize_txt_Open();
    void textSize_txt_TextChange();
    void bold_chk_Action();
    void italic_chk_Action();
    void onlineColor_but_Action();
    void offlineColor_but_Action();
    void useStatusColor_rdb_Action();
    void useOnLineColor_rdb_Action();
    void sampleList_Open();
    void sampleFloater_Open();

    // The working values: edit copies of "styleMainWindow" (0) and "styleFloatingWindow" (1),
    // the two colours and the colouring choice, as shown; filled by setup.
    std::vector<std::shared_ptr<TextAttributes>> textStyles;
    Color onLineUsersColor;
    Color offLineUsersColor;
    bool useStatusColor = true;
    bool inSetup = false;

    // Answers the colour chooser in place of its modal run (tests); empty: the real dialog.
    std::function<void(QColorDialog&)> colorChooserSeam;

    QComboBox* textFont_pop() const { return m_textFont; }
    editFieldUndoableKeyCheckerLine* textSize_txt() const { return m_textSize; }
    QCheckBox* bold_chk() const { return m_bold; }
    QCheckBox* italic_chk() const { return m_italic; }
    QRadioButton* useStatusColor_rdb() const { return m_useStatusColor; }
    QRadioButton* useOnLineColor_rdb() const { return m_useOnLineColor; }
    QLabel* online_lbl() const { return m_onlineLabel; }
    QLabel* offline_lbl() const { return m_offlineLabel; }
    QPushButton* onlineColor_but() const { return m_onlineColor; }
    QPushButton* offlineColor_but() const { return m_offlineColor; }
    QTreeWidget* sampleList() const { return m_sampleList; }
    textStatusList* sampleFloater() const { return m_sampleFloater; }

private:
    void buildStyleControls();
    void buildColourControls();
    void buildSamples();
    void connectHandlers();
    void fitFontMenu();
    int selectorRow() const;
    // One style edit: set changes the style and says whether anything is to be recorded.
    void styleEdit(const std::function<bool(TextAttributes&)>& set);
    void colourChoice(Color& colour, const QString& key);
    void colouringChoice(bool v);
    void enableColourControls(bool on);

    aHash& m_changes;
    QComboBox* m_textStyleSelect = nullptr;
    QComboBox* m_textFont = nullptr;
    editFieldUndoableKeyCheckerLine* m_textSize = nullptr;
    QCheckBox* m_bold = nullptr;
    QCheckBox* m_italic = nullptr;
    QRadioButton* m_useStatusColor = nullptr;
    QRadioButton* m_useOnLineColor = nullptr;
    QLabel* m_onlineLabel = nullptr;
    QLabel* m_offlineLabel = nullptr;
    QPushButton* m_onlineColor = nullptr;
    QPushButton* m_offlineColor = nullptr;
    QTreeWidget* m_sampleList = nullptr;
    textStatusList* m_sampleFloater = nullptr;
};

} // namespace pax
