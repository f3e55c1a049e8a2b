/*
 * Edits the roster's text styles and colours on working copies and shows the effect in sample
 * lists. setup fills the copies and the controls from a settings table; until it has run there is
 * no style to edit. After that a control's handler changes a copy, puts it under its settings key
 * in the pending changes and refreshes a sample. Font, size, bold and italic go through styleEdit,
 * the two colours through colourChoice, and the choice between the two colourings through
 * colouringChoice. inSetup keeps style and colouring handlers from recording what setup itself
 * writes to the controls.
 */
#include "ui/prefs/prefsAppearanceTab.h"

#include "controls/fontUtilities.h"
#include "controls/modalRun.h"
#include "controls/systemFont.h"
#include "core/aHash.h"
#include "settings/TextAttributes.h"
#include "settings/widgets/fontAttributes.h"
#include "settings/widgets/textStyleWidgets.h"
#include "ui/main/textStatusList.h"
#include "ui/prefs/prefsSampleDelegate.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTreeWidget>

#include <algorithm>
#include <limits>

namespace pax {

namespace {

const QString kMainStyle = QStringLiteral("styleMainWindow");
const QString kFloatingStyle = QStringLiteral("styleFloatingWindow");
const QString kOnlineColor = QStringLiteral("onlineColor");
const QString kOfflineColor = QStringLiteral("offlineUsers");
const QString kStatusColoring = QStringLiteral("useStatusColoring");

// The Preferences window's coordinates of a control, on this page.
QRect inWindow(int left, int top, int width, int height) {
    return QRect(QPoint(left, top) - prefsAppearanceTab::kOriginInWindow, QSize(width, height));
}

QLabel* label(const QString& text, Qt::Alignment alignment, const QRect& place, QWidget* page) {
    auto* made = new QLabel(text, page);
    made->setAlignment(alignment | Qt::AlignVCenter);
    made->setGeometry(place);
    return made;
}

QColor toQColor(const Color& colour) {
    return QColor(colour.red, colour.green, colour.blue);
}

// A fresh edit copy of the style under key; a table without one gives the built-in style.
std::shared_ptr<TextAttributes> styleCopy(const hash& settings, const QString& key) {
    if (const auto stored = settings.get(key).objectAs<TextAttributes>()) {
        return std::make_shared<TextAttributes>(*stored);
    }
    return std::make_shared<TextAttributes>();
}

// The number the field's leading digits spell, held at the 32-bit maximum rather than wrapping;
// an empty field is 0.
qint32 sizeOfText(const QString& text) {
    // The sum is worked out in 64 bits, where the 32-bit maximum times ten plus nine still fits.
    // The text 12a4 goes 1, 12 and stops at the letter; 99999999999 ends at 2147483647.
    constexpr qint64 kMax = std::numeric_limits<qint32>::max();
    qint64 value = 0;
    for (const QChar c : text) {
        if (!c.isDigit()) {
            break;
        }
        value = std::min(value * 10 + c.digitValue(), kMax);
    }
    return qint32(value);
}

// The style as it can be drawn: a size outside the drawable range at its nearest end.
std::shared_ptr<const TextAttributes> drawable(const std::shared_ptr<TextAttributes>& style) {
    // Only a copy is clamped, so the style passed in keeps its own number: a size still being
    // typed is pending as typed, while the sample draws the nearest size it can.
    const qint32 size = std::clamp(style->size, prefsAppearanceTab::kSmallestDrawnSize,
                                   prefsAppearanceTab::kLargestDrawnSize);
    if (size == style->size) {
        return style;
    }
    auto copy = std::make_shared<TextAttributes>(*style);
    copy->size = size;
    return copy;
}

} // namespace

// The order matters. The controls exist and the selector has its rows before the handlers are
// connected, so filling it sets off none of them. sampleFloater_Open copies the tags that
// sampleList_Open sets, so it comes after it.
prefsAppearanceTab::prefsAppearanceTab(aHash& changes, QWidget* parent)
    : QWidget(parent), m_changes(changes) {
    setFont(systemFontAt(12));
    buildStyleControls();
    buildColourControls();
    buildSamples();
    m_textStyleSelect = new QComboBox(this);
    m_textStyleSelect->addItems({QStringLiteral("Main Window"), QStringLiteral("Floating Window")});
    m_textStyleSelect->setGeometry(inWindow(140, 403, 136, 20));
    // Hidden, the selector still decides which style the controls edit: row 0, Main Window, once
    // the rows are added, until code picks the other.
    m_textStyleSelect->hide();
    connectHandlers();
    textSize_txt_Open();
    sampleList_Open();
    sampleFloater_Open();
}

prefsAppearanceTab::~prefsAppearanceTab() = default;

void prefsAppearanceTab::buildStyleControls() {
    label(QStringLiteral("Status List Text Style:"), Qt::AlignLeft, inWindow(40, 51, 159, 19),
          this);
    label(QStringLiteral("Font:"), Qt::AlignRight, inWindow(64, 75, 39, 20), this);
    m_textFont = new QComboBox(this);
    m_textFont->setGeometry(inWindow(109, 75, 237, 20));
    label(QStringLiteral("Size:"), Qt::AlignRight, inWindow(64, 104, 39, 20), this);
    m_textSize = new editFieldUndoableKeyCheckerLine(this);
    m_textSize->setFont(systemFontAt(11));
    m_textSize->setGeometry(inWindow(110, 103, 30, 22));
    m_bold = new QCheckBox(QStringLiteral("Bold"), this);
    m_bold->setGeometry(inWindow(154, 104, 60, 20));
    m_italic = new QCheckBox(QStringLiteral("Italic"), this);
    m_italic->setGeometry(inWindow(220, 104, 80, 20));
}

void prefsAppearanceTab::buildColourControls() {
    label(QStringLiteral("Status List Color Settings:"), Qt::AlignLeft, inWindow(40, 139, 195, 20),
          this);
    m_useStatusColor = new QRadioButton(QStringLiteral("Use Status list color choices"), this);
    m_useStatusColor->setGeometry(inWindow(81, 160, 219, 20));
    m_useOnLineColor = new QRadioButton(QStringLiteral("Use online/offline color choices"), this);
    m_useOnLineColor->setGeometry(inWindow(81, 188, 250, 20));
    auto* group = new QButtonGroup(this);
    group->addButton(m_useStatusColor);
    group->addButton(m_useOnLineColor);
    m_onlineLabel = label(QStringLiteral("Online user color:"), Qt::AlignRight,
                          inWindow(140, 215, 114, 20), this);
    m_onlineColor = new QPushButton(QStringLiteral("Set..."), this);
    m_onlineColor->setGeometry(inWindow(258, 215, 69, 20));
    m_offlineLabel = label(QStringLiteral("Offline user color:"), Qt::AlignRight,
                           inWindow(143, 251, 110, 20), this);
    m_offlineColor = new QPushButton(QStringLiteral("Set..."), this);
    m_offlineColor->setGeometry(inWindow(257, 250, 69, 20));
    for (QPushButton* button : {m_onlineColor, m_offlineColor}) {
        button->setAutoDefault(false);
    }
}

void prefsAppearanceTab::buildSamples() {
    m_sampleList = new QTreeWidget(this);
    // 86 pixels high, not 70: the heading and all three rows fit at the roster's default size,
    // with this desktop's taller heading and rows.
    m_sampleList->setGeometry(inWindow(30, 286, 391, 86));
    m_sampleList->setHeaderLabels(
        {QStringLiteral("User"), QStringLiteral("Status"), QStringLiteral("Notes")});
    m_sampleList->setRootIsDecorated(false);
    m_sampleList->setIndentation(0);
    m_sampleList->setSelectionMode(QAbstractItemView::SingleSelection);
    m_sampleList->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_sampleList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_sampleList->setDragEnabled(false);
    QHeaderView* heading = m_sampleList->header();
    heading->setSectionsMovable(false);
    heading->setStretchLastSection(true);
    heading->setSectionResizeMode(QHeaderView::Fixed);
    heading->resizeSection(0, 80);
    heading->resizeSection(1, 80);
    const QStringList rows[] = {
        {QStringLiteral("Veskin"), QStringLiteral("In"), QStringLiteral("I'm leaving early today")},
        {QStringLiteral("Tobrin"), QStringLiteral("Out"), QStringLiteral("Reach me on my cell")},
        {QStringLiteral("Hallek"), QStringLiteral("Vacation"), QStringLiteral("Back on Friday")}};
    for (const QStringList& row : rows) {
        m_sampleList->addTopLevelItem(new QTreeWidgetItem(row));
    }
    // Read at every paint, so a redraw shows the choice of the moment.
    m_sampleList->setItemDelegate(new prefsSampleDelegate(
        [this] {
            return rosterColouring{useStatusColor, toQColor(onLineUsersColor),
                                   toQColor(offLineUsersColor)};
        },
        textStatusList::tagRole, m_sampleList));
    // Lies over nearly the same place as the sample list; textStyleSelect_pop_Change shows one and
    // hides the other.
    m_sampleFloater = new textStatusList(this);
    m_sampleFloater->setGeometry(inWindow(81, 294, 275, 73));
    m_sampleFloater->setAutoFillBackground(true);
    m_sampleFloater->setFocusPolicy(Qt::NoFocus);
    m_sampleFloater->hide();
}

void prefsAppearanceTab::connectHandlers() {
    connect(m_textStyleSelect, &QComboBox::currentIndexChanged, this,
            &prefsAppearanceTab::textStyleSelect_pop_Change);
    connect(m_textFont, &QComboBox::currentIndexChanged, this,
            &prefsAppearanceTab::textFont_pop_Change);
    // textChanged also reports a text set by code, which is why setup needs inSetup to keep its
    // own setText from being recorded.
    connect(m_textSize, &QLineEdit::textChanged, this,
            &prefsAppearanceTab::textSize_txt_TextChange);
    connect(m_bold, &QCheckBox::toggled, this, &prefsAppearanceTab::bold_chk_Action);
    connect(m_italic, &QCheckBox::toggled, this, &prefsAppearanceTab::italic_chk_Action);
    connect(m_onlineColor, &QPushButton::clicked, this,
            &prefsAppearanceTab::onlineColor_but_Action);
    connect(m_offlineColor, &QPushButton::clicked, this,
            &prefsAppearanceTab::offlineColor_but_Action);
    // Choosing one radio button unchecks the other, so both report toggled. Only the one now on
    // may act, or the button going off would record its own colouring as well.
    connect(m_useStatusColor, &QRadioButton::toggled, this, [this](bool chosen) {
        if (chosen) {
            useStatusColor_rdb_Action();
        }
    });
    connect(m_useOnLineColor, &QRadioButton::toggled, this, [this](bool chosen) {
        if (chosen) {
            useOnLineColor_rdb_Action();
        }
    });
}

void prefsAppearanceTab::setup(const hash& settings) {
    // While this is on, styleEdit and colouringChoice return at once, so the values written to the
    // controls below are not taken for edits and nothing goes into the pending changes.
    inSetup = true;
    textStyles.clear();
    // Index 0 is the main window's style and 1 the floating window's. The selector's rows must
    // keep the same order, since selectorRow is used as the index.
    textStyles.push_back(styleCopy(settings, kMainStyle));
    textStyles.push_back(styleCopy(settings, kFloatingStyle));
    setupTextStyle(selectorRow());
    onLineUsersColor = settings.get(kOnlineColor).toColor();
    offLineUsersColor = settings.get(kOfflineColor).toColor();
    useStatusColor = settings.get(kStatusColoring).toBoolean();
    (useStatusColor ? m_useStatusColor : m_useOnLineColor)->setChecked(true);
    // colouringChoice does nothing during setup, so the colour controls are switched here.
    enableColourControls(!useStatusColor);
    m_sampleList->viewport()->update();
    inSetup = false;
}

// Only the style shown and the three colour settings go back to their defaults. With Main Window
// selected, the floating style passes through overlay with its edits intact.
void prefsAppearanceTab::factoryDefaults(const hash& defaults) {
    const int shown = selectorRow();
    const QString styleKey = getCurrentTextStylePref();
    aHash overlay;
    for (int index = 0; index < int(textStyles.size()); ++index) {
        overlay.set(index == 0 ? kMainStyle : kFloatingStyle, textStyles[index]);
    }
    QStringList keys = {kOnlineColor, kOfflineColor, kStatusColoring};
    if (!styleKey.isEmpty() && shown < int(textStyles.size())) {
        keys.prepend(styleKey);
    }
    // Each default goes to two places: the pending changes, for OK to store, and overlay, for
    // setup to show.
    for (const QString& key : keys) {
        m_changes.set(key, defaults.get(key));
        overlay.set(key, defaults.get(key));
    }
    // setup makes new edit copies, so a later edit changes its own copy and not the table of
    // defaults.
    setup(overlay);
}

void prefsAppearanceTab::setupTextStyle(int index) {
    // Out of range covers a selector with no row and the time before the first setup, when there
    // are no styles.
    if (index < 0 || index >= int(textStyles.size())) {
        return;
    }
    const std::shared_ptr<TextAttributes> style = textStyles[index];
    m_textSize->setText(QString::number(style->size));
    setSampleStyle(style, index);
    m_bold->setChecked(style->bold);
    m_italic->setChecked(style->italic);
    // Emptying and refilling passes through rows that are not the style's font; only the final
    // row is a choice, and it is the style's own font, which records nothing.
    const QSignalBlocker quiet(m_textFont);
    m_textFont->clear();
    fontUtilities::fontUtilsFillFontMenu(m_textFont, style->font);
    // A font this machine lacks gets a row of its own, which says what the style holds and
    // which font stands in for it.
    if (m_textFont->currentIndex() < 0) {
        m_textFont->insertItem(0,
                               QStringLiteral("%1 (not installed: %2)")
                                   .arg(style->font, fontAttributes::familyInUse(style->font)),
                               style->font);
        m_textFont->setCurrentIndex(0);
    }
    // The caption now chosen may be longer than the last one, above all the one for a font that is
    // not installed.
    fitFontMenu();
}

// As designed, or wider while the chosen row needs it, as far as the sample list's right edge.
void prefsAppearanceTab::fitFontMenu() {
    QStyleOptionComboBox option;
    option.initFrom(m_textFont);
    const QSize text(m_textFont->fontMetrics().horizontalAdvance(m_textFont->currentText()),
                     m_textFont->height());
    // The desktop's style is asked because the frame and arrow it adds around the text differ from
    // one style to another.
    const int needed =
        style()->sizeFromContents(QStyle::CT_ComboBox, &option, text, m_textFont).width();
    const QRect designed = inWindow(109, 75, 237, 20);
    // right() is the last pixel inside, hence the 1. In window coordinates the list ends at 30 +
    // 391 = 421, which leaves 421 - 109 = 312 for the menu.
    const int room = m_sampleList->geometry().right() + 1 - designed.left();
    // The width stays between 237 and 312: a row that needs 280 gets 280, one that needs 400 gets
    // 312, and a short one stays at 237. The inner max keeps the upper bound from falling below
    // the lower, which std::clamp does not allow.
    m_textFont->setGeometry(
        QRect(designed.topLeft(),
              QSize(std::clamp(needed, designed.width(), std::max(room, designed.width())),
                    designed.height())));
}

QString prefsAppearanceTab::getCurrentTextStylePref() const {
    switch (selectorRow()) {
    case 0:
        return kMainStyle;
    case 1:
        return kFloatingStyle;
    default:
        return QString();
    }
}

void prefsAppearanceTab::setSampleStyle(const std::shared_ptr<TextAttributes>& style, int index) {
    // Row 0 is styled on the sample list, another row on the floating sample; both get the
    // drawable style rather than the raw size.
    if (index == 0) {
        textStyleWidgets::setListBoxStyle(*drawable(style), *m_sampleList);
        m_sampleList->viewport()->update();
        return;
    }
    m_sampleFloater->ta = drawable(style);
    m_sampleFloater->initialized = false;
    m_sampleFloater->update();
}

int prefsAppearanceTab::selectorRow() const {
    return m_textStyleSelect ? m_textStyleSelect->currentIndex() : 0;
}

void prefsAppearanceTab::textStyleSelect_pop_Change() {
    const int row = selectorRow();
    if (!inSetup) {
        setupTextStyle(row);
    }
    m_sampleList->setVisible(row == 0);
    m_sampleFloater->setVisible(row != 0);
}

// The common path of the font, size, bold and italic handlers. The callback alters the edit copy
// and answers whether there was a change; false leaves the pending changes and the sample alone.
void prefsAppearanceTab::styleEdit(const std::function<bool(TextAttributes&)>& set) {
    if (inSetup) {
        return;
    }
    const int index = selectorRow();
    if (index < 0 || index >= int(textStyles.size())) {
        return;
    }
    const std::shared_ptr<TextAttributes> style = textStyles[index];
    if (!set(*style)) {
        return;
    }
    // The edit copy itself, so that later edits of this style are already pending.
    m_changes.set(getCurrentTextStylePref(), style);
    setSampleStyle(style, index);
}

void prefsAppearanceTab::textFont_pop_Change() {
    // No row is no font to choose: emptying the menu is not a choice of the empty name.
    if (m_textFont->currentIndex() < 0) {
        return;
    }
    // The row of a font that is not installed holds its name apart from its caption.
    const QVariant name = m_textFont->currentData();
    const QString chosen = name.isValid() ? name.toString() : m_textFont->currentText();
    styleEdit([&chosen](TextAttributes& style) {
        if (chosen == style.font) {
            return false;
        }
        style.font = chosen;
        return true;
    });
}

void prefsAppearanceTab::textSize_txt_Open() {
    m_textSize->init(false, QStringLiteral("0123456789"));
}

void prefsAppearanceTab::textSize_txt_TextChange() {
    // Runs at each change of the text: typing 14 records 1 and then 14, and emptying the field
    // records 0. The samples clamp such passing values through drawable; the style keeps them.
    const qint32 size = sizeOfText(m_textSize->text());
    styleEdit([size](TextAttributes& style) {
        style.size = size;
        return true;
    });
}

void prefsAppearanceTab::bold_chk_Action() {
    const bool on = m_bold->isChecked();
    // toggled comes only when the mark changes, so there is always something to record.
    styleEdit([on](TextAttributes& style) {
        style.bold = on;
        return true;
    });
}

void prefsAppearanceTab::italic_chk_Action() {
    const bool on = m_italic->isChecked();
    styleEdit([on](TextAttributes& style) {
        style.italic = on;
        return true;
    });
}

void prefsAppearanceTab::onlineColor_but_Action() {
    colourChoice(onLineUsersColor, kOnlineColor);
}

void prefsAppearanceTab::offlineColor_but_Action() {
    colourChoice(offLineUsersColor, kOfflineColor);
}

// The colour is the tab's own member, so the new value is also where the next chooser starts and
// what the sample list's delegate reads at its next paint.
void prefsAppearanceTab::colourChoice(Color& colour, const QString& key) {
    QColorDialog chooser(toQColor(colour), this);
    runModal<QColorDialog>(chooser, colorChooserSeam);
    // Cancelling leaves both the member and the pending changes as they were.
    if (chooser.result() != QDialog::Accepted) {
        return;
    }
    const QColor chosen = chooser.selectedColor();
    colour = Color{chosen.red(), chosen.green(), chosen.blue()};
    m_changes.set(key, colour);
    const int index = selectorRow();
    if (index >= 0 && index < int(textStyles.size())) {
        // The style itself is unchanged; setting it again is what asks the sample to redraw.
        setSampleStyle(textStyles[index], index);
    }
}

void prefsAppearanceTab::useStatusColor_rdb_Action() {
    colouringChoice(true);
}

void prefsAppearanceTab::useOnLineColor_rdb_Action() {
    colouringChoice(false);
}

void prefsAppearanceTab::colouringChoice(bool v) {
    if (inSetup) {
        return;
    }
    m_changes.set(kStatusColoring, v);
    m_sampleFloater->update();
    enableColourControls(!v);
    // update only queues a paint, so the list's delegate reads this member later, when the new
    // value is in place.
    useStatusColor = v;
    m_sampleList->viewport()->update();
}

// The online and offline colours count only while status colouring is off, so callers pass the
// opposite of useStatusColor. The sample list is switched along with them.
void prefsAppearanceTab::enableColourControls(bool on) {
    for (QWidget* control : std::initializer_list<QWidget*>{
             m_onlineLabel, m_offlineLabel, m_onlineColor, m_offlineColor, m_sampleList}) {
        control->setEnabled(on);
    }
}

void prefsAppearanceTab::sampleList_Open() {
    // Rows 0 and 2 get the tag and row 1 none, so the delegate has both cases to draw.
    for (const int row : {0, 2}) {
        m_sampleList->topLevelItem(row)->setData(0, textStatusList::tagRole, QStringLiteral("1"));
    }
}

// The compact roster reads a roster's columns (status, then name), and the sample list puts the
// user first; given the list itself it would show "In: Veskin". It reads the same rows and tags
// from a hidden copy in the roster's order instead.
void prefsAppearanceTab::sampleFloater_Open() {
    // The copy is a child of the floating sample, so Qt deletes it together with the sample that
    // reads from it.
    auto* rows = new QTreeWidget(m_sampleFloater);
    rows->hide();
    for (int row = 0; row < m_sampleList->topLevelItemCount(); ++row) {
        const QTreeWidgetItem& shown = *m_sampleList->topLevelItem(row);
        auto* copy = new QTreeWidgetItem(QStringList{shown.text(1), shown.text(0), shown.text(2)});
        // The tag is copied once: one changed later in the sample list does not reach this row.
        copy->setData(0, textStatusList::tagRole, shown.data(0, textStatusList::tagRole));
        rows->addTopLevelItem(copy);
    }
    m_sampleFloater->dontResizeWin = true;
    m_sampleFloater->l = rows;
    m_sampleFloater->inset = 3;
}

} // namespace pax
