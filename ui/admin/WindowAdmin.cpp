/*
 * Runs a window with two modes: sending a settings set to the selected users, or giving one
 * selected user a new name. The radio buttons decide the mode, setSelectionThingers applies it to
 * the controls, and enableButtons works out from mode, set, name and selection whether Transmit
 * and Clear can be pressed. Qt signals from the list, the popup and the name field lead back to
 * enableButtons, so a programmatic change can run it too. Context calls such as validateName and
 * showAlert may outlast the window, so code that goes on after them checks a QPointer first.
 */
#include "ui/admin/WindowAdmin.h"

#include "controls/destsListBox.h"
#include "controls/systemFont.h"
#include "core/TextCompare.h"
#include "core/listUtilities.h"
#include "node/TQdestinationList.h"
#include "ui/admin/windowAdminContext.h"
#include "ui/main/TQdestsListBoxHandler.h"
#include "ui/main/listCells.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>

#include <algorithm>
#include <vector>

namespace pax {

namespace {

// The first entry is the popup's heading and must stay first: setPopUp leaves it out by index, and
// setChosen compares with entry 0. The other entries must match the names in kStatusChoices and
// kReplacedSets, or setAddReplace ignores them.
const QString kSets =
    QStringLiteral("Settings Choices,Networking,Preferences,Status Choices,User List");
const QString kStatusChoices = QStringLiteral("Status Choices");
const QStringList kReplacedSets = {QStringLiteral("Networking"), QStringLiteral("Preferences"),
                                   QStringLiteral("User List")};
// The controller's tag of a user who is off.
const QString kOff = QStringLiteral("2");
constexpr int kNameColumn = 0;
// What Control+T types.
constexpr char16_t kControlT = 20;

bool isOneOf(const QString& text, const QStringList& texts) {
    return std::any_of(texts.begin(), texts.end(),
                       [&](const QString& each) { return textEquals(text, each); });
}

// The letter of a letter key, whatever the modifiers made of its text; else the text.
QString keyText(const QKeyEvent& event) {
    if (event.key() >= Qt::Key_A && event.key() <= Qt::Key_Z) {
        return QString(QChar(u'a' + (event.key() - Qt::Key_A)));
    }
    return event.text();
}

} // namespace

WindowAdmin::WindowAdmin(windowAdminContext& context, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint),
      m_context(context) {
    setWindowTitle(QStringLiteral("Administrative Functions"));
    setMinimumSize(kWidth, kHeight);
    setMaximumSize(kWidth, kMaxHeight);
    // Qt only notes a resize of a widget that has not been shown, so resizeEvent does not reach
    // placeControls before the controls exist. That is also why placeControls is called by hand
    // below, after buildControls.
    resize(kWidth, kHeight);
    setFont(systemFontAt(12));
    buildControls();
    placeControls();
    newName_txt_Open();
    Event_Open();
}

// Defined here, where TQdestsListBoxHandler is a complete type, because the unique_ptr member
// needs that to delete it; the header only declares the class.
WindowAdmin::~WindowAdmin() = default;

void WindowAdmin::buildControls() {
    m_dests = new destsListBox(0, 1, this);
    m_dests->horizontalHeader()->hide();
    m_dests->horizontalHeader()->setStretchLastSection(true);
    m_dests->verticalHeader()->hide();
    m_dests->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_dests->setShowGrid(false);
    m_dests->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_dests->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_dests->setDragEnabled(false);
    m_dests->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_dests->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    connect(m_dests, &QTableWidget::itemSelectionChanged, this, &WindowAdmin::enableButtons);
    connect(m_dests, &destsListBox::statusChange, this, &WindowAdmin::enableButtons);
    // The user list leaves Select All to its owner; here it is the list's own.
    connect(m_dests, &destsListBox::doSelectAll, this,
            [this] { m_dests->ListBoxSelectAllable::_EditSelectAll_Action(); });

    m_settingsChoice = new QComboBox(this);
    // Connected while the popup is still empty, so the first setPopUp in Event_Open already runs
    // the slot. By then the remaining controls have been built.
    connect(m_settingsChoice, &QComboBox::currentIndexChanged, this,
            &WindowAdmin::settingsChoice_pop_Change);
    buildRadioButtons();

    m_newNameLabel = new QLabel(QStringLiteral("New name:"), this);
    m_newNameLabel->setTextFormat(Qt::PlainText);
    m_newName = new editFieldUndoableKeyCheckerLine(this);
    connect(m_newName, &QLineEdit::textChanged, this, &WindowAdmin::enableButtons);

    m_clear = new QPushButton(QStringLiteral("Clear"), this);
    m_transmit = new QPushButton(QStringLiteral("Transmit"), this);
    for (QPushButton* button : {m_clear, m_transmit}) {
        button->setEnabled(false);
        button->setAutoDefault(false);
    }
    connect(m_clear, &QPushButton::clicked, this, &WindowAdmin::clear_but_Action);
    connect(m_transmit, &QPushButton::clicked, this, &WindowAdmin::transmit_but_Action);

    // The window's key comes first, whichever control has the focus.
    for (QWidget* child : findChildren<QWidget*>()) {
        child->installEventFilter(this);
    }
    installEventFilter(this);
}

// Two radio groups: the modes, and Add to / Replace, which the window reads when it transmits.
void WindowAdmin::buildRadioButtons() {
    m_settings = new QRadioButton(QStringLiteral("Send settings to chosen users"), this);
    m_name = new QRadioButton(QStringLiteral("Change name of selected user"), this);
    // Radio buttons with the same parent exclude one another by default. Without the two groups,
    // choosing Replace would uncheck the mode, and settingsMode would give the wrong answer.
    m_modes = new QButtonGroup(this);
    m_modes->addButton(m_settings);
    m_modes->addButton(m_name);
    m_settings->setChecked(true);
    // The clicked signal follows a user's click and not setChecked, so checking a mode in code
    // does not clear the selection or reset the controls; call setSelectionThingers for that.
    connect(m_settings, &QRadioButton::clicked, this, &WindowAdmin::setSelectionThingers);
    connect(m_name, &QRadioButton::clicked, this, &WindowAdmin::setSelectionThingers);

    m_add = new QRadioButton(QStringLiteral("Add to"), this);
    m_replace = new QRadioButton(QStringLiteral("Replace"), this);
    m_addReplace = new QButtonGroup(this);
    m_addReplace->addButton(m_add);
    m_addReplace->addButton(m_replace);
    m_add->setChecked(true);
    m_add->setEnabled(false);
    m_replace->setEnabled(false);
}

void WindowAdmin::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeControls();
}

// The list grows with the window's height; the buttons keep to the bottom right corner.
void WindowAdmin::placeControls() {
    const int h = height();
    // The list starts 14 below the top and ends 20 above the bottom: at the height of 265 it is
    // 231 high and ends at 245.
    m_dests->setGeometry(20, 14, 260, h - 34);
    m_settings->setGeometry(300, 14, 285, 20);
    m_settingsChoice->setGeometry(318, 44, 143, 22);
    m_add->setGeometry(475, 36, 110, 20);
    m_replace->setGeometry(475, 58, 110, 20);
    m_name->setGeometry(300, 96, 285, 20);
    m_newNameLabel->setGeometry(318, 126, 78, 20);
    m_newName->setGeometry(400, 125, 171, 22);
    // Counted from the right edge: Transmit is 75 wide and starts at 510, leaving a margin of 20.
    // Clear is 80 wide and starts at 418, which leaves 12 between them.
    m_clear->setGeometry(kWidth - 20 - 75 - 12 - 80, h - 34, 80, 20);
    m_transmit->setGeometry(kWidth - 20 - 75, h - 34, 75, 20);
}

void WindowAdmin::newName_txt_Open() {
    m_newName->init(true, QStringLiteral(";|"));
}

void WindowAdmin::Event_Open() {
    m_initialValueList = listUtilities::splitList(kSets, QStringLiteral(",")).toTextList();
    // Without a directory there is no handler and the list stays empty. The methods that use the
    // handler either test for it or run only after recipients were found through it.
    if (TQdestinationList* directory = m_context.directory()) {
        m_destsHandler = TQdestsListBoxHandler::make<TQdestsListBoxHandler>(
            *m_dests, *directory, true, m_context.sortByLastName(), m_context.pictures());
    }
    setPopUp(true);
    setSelectionThingers();
}

void WindowAdmin::closeEvent(QCloseEvent* event) {
    QWidget::closeEvent(event);
    Event_Close();
}

void WindowAdmin::Event_Close() {
    // A second call would clean up the handler and report the closing again, so the flag lets the
    // work happen once.
    if (m_closed) {
        return;
    }
    m_closed = true;
    if (m_destsHandler) {
        m_destsHandler->cleanup();
    }
    if (!m_context.quitting()) {
        // Kept as the last step, after the handler has been cleaned up; no member is read once the
        // context has been told.
        m_context.windowClosed();
    }
}

bool WindowAdmin::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const auto& key = static_cast<const QKeyEvent&>(*event);
        // Returning true ends the event at the first widget that sees it. Otherwise an unused key
        // would travel from the control up to the window, whose filter would meet the same key
        // again.
        if (Event_KeyDown(keyText(key), key.modifiers())) {
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

bool WindowAdmin::Event_KeyDown(const QString& key, Qt::KeyboardModifiers modifiers) {
    // Both flags are tested singly, so further modifiers held down do not prevent the match. On
    // macOS Qt reports the Command key as ControlModifier.
    const bool commandShift =
        modifiers.testFlag(Qt::ControlModifier) && modifiers.testFlag(Qt::ShiftModifier);
    if (!commandShift || !(textEquals(key, QStringLiteral("t")) || key == QChar(kControlT))) {
        return false;
    }
    m_context.showScanTimer();
    return true;
}

void WindowAdmin::setPopUp(bool includeHeading) {
    {
        // Clearing the popup and adding the first item both change the current index. Unblocked,
        // they would run settingsChoice_pop_Change on a half-filled list, where its count test
        // means nothing.
        const QSignalBlocker quiet(m_settingsChoice);
        m_settingsChoice->clear();
        for (qsizetype entry = includeHeading ? 0 : 1; entry < m_initialValueList.size(); ++entry) {
            m_settingsChoice->addItem(m_initialValueList.at(entry));
        }
        // Adding the first item made it current. Going back to -1 makes the later
        // setCurrentIndex(0), outside the blocker, a real change, so the slot runs for the heading
        // as well.
        m_settingsChoice->setCurrentIndex(-1);
    }
    if (includeHeading) {
        m_settingsChoice->setCurrentIndex(0);
    }
}

void WindowAdmin::settingsChoice_pop_Change() {
    setAddReplace(m_settingsChoice->currentText());
    const int chosen = m_settingsChoice->currentIndex();
    // The heading goes once a set is chosen; the set stays chosen.
    if (m_settingsChoice->count() == m_initialValueList.size() && chosen > 0) {
        setPopUp(false);
        m_settingsChoice->setCurrentIndex(chosen - 1);
    }
    enableButtons();
}

void WindowAdmin::setAddReplace(const QString& choice) {
    // Status Choices alone leaves the user the choice and starts from Add to. The sets in
    // kReplacedSets force Replace and disable both buttons. The enabled state matters beyond
    // appearance, since transmitSettings passes it on.
    if (textEquals(choice, kStatusChoices)) {
        m_add->setChecked(true);
        m_add->setEnabled(true);
        m_replace->setEnabled(true);
    } else if (isOneOf(choice, kReplacedSets)) {
        m_replace->setChecked(true);
        m_add->setEnabled(false);
        m_replace->setEnabled(false);
    }
}

bool WindowAdmin::settingsMode() const {
    return m_settings->isChecked();
}

bool WindowAdmin::setChosen() const {
    // The index is -1 after setPopUp(false) until a set is selected again, and that state must not
    // count as a choice.
    return m_settingsChoice->currentIndex() >= 0 &&
           !textEquals(m_settingsChoice->currentText(), m_initialValueList.value(0));
}

void WindowAdmin::setSelectionThingers() {
    // Cleared before the selection mode changes, so several rows picked for settings do not carry
    // over into renaming, which takes one user.
    if (m_destsHandler) {
        m_destsHandler->clearAllSelections();
    } else {
        m_dests->clearSelection();
    }
    const bool settings = settingsMode();
    m_settingsChoice->setEnabled(settings);
    if (settings) {
        // setAddReplace leaves the pair as it is for the heading, so the buttons are disabled
        // here; otherwise they could stay enabled from an earlier Status Choices.
        if (textEquals(m_settingsChoice->currentText(), m_initialValueList.value(0))) {
            m_add->setEnabled(false);
            m_replace->setEnabled(false);
        } else {
            setAddReplace(m_settingsChoice->currentText());
        }
    } else {
        m_add->setEnabled(false);
        m_replace->setEnabled(false);
    }
    m_newName->setEnabled(!settings);
    m_newNameLabel->setEnabled(!settings);
    m_dests->setSelectionMode(settings ? QAbstractItemView::ExtendedSelection
                                       : QAbstractItemView::SingleSelection);
}

qint32 WindowAdmin::selectedCount() const {
    return qint32(getCurrentDestsSelectionAsList().len());
}

void WindowAdmin::enableButtons() {
    // Its notes run modally: deselections and peers' changes arriving meanwhile wait for the
    // evaluation that follows the note.
    if (m_inEnableButtons) {
        return;
    }
    m_inEnableButtons = true;
    // On false the object no longer exists, so even m_inEnableButtons must not be reset. On true
    // the flag is cleared below, before the evaluation.
    if (!settingsMode() && !refuseOffUsers()) {
        return; // the window went during a note
    }
    m_inEnableButtons = false;
    // Counted after refuseOffUsers, which may have deselected rows.
    const qint32 selected = selectedCount();
    if (settingsMode()) {
        // Transmit needs both a set and a user, while Clear needs just one thing to undo. With
        // Networking chosen and no row selected, Transmit is disabled and Clear enabled.
        m_transmit->setEnabled(setChosen() && selected > 0);
        m_clear->setEnabled(setChosen() || selected > 0);
    } else {
        const bool named = !m_newName->text().isEmpty();
        m_transmit->setEnabled(named && selected == 1);
        m_clear->setEnabled(named || selected > 0);
    }
}

bool WindowAdmin::refuseOffUsers() {
    const QPointer<WindowAdmin> self(this);
    // The rows are counted again after each note: a refill may have come meanwhile.
    for (int row = 0; row < m_dests->rowCount(); ++row) {
        if (listCells::isSelected(*m_dests, row) &&
            listCells::tag(*m_dests, row, kNameColumn).toString() == kOff) {
            // Deselected before the note opens, so the row is not found and refused again by a
            // later pass. The selection signal this raises ends at the guard in enableButtons.
            listCells::setSelected(*m_dests, row, false);
            m_context.showAlert(kOffOnly);
            if (!self) {
                return false;
            }
        }
    }
    return true;
}

list WindowAdmin::getCurrentDestsSelectionAsList() const {
    list names;
    for (int row = 0; row < m_dests->rowCount(); ++row) {
        if (listCells::isSelected(*m_dests, row)) {
            names.append(listCells::text(*m_dests, row, kNameColumn));
        }
    }
    return names;
}

void WindowAdmin::transmit_but_Action() {
    // The recipients are collected before either path below clears the selection. Without a
    // handler the list is empty, which ends in the beep.
    const list recipients =
        m_destsHandler ? m_destsHandler->getCurrentSelectionsAsList(false) : list();
    if (recipients.len() == 0) {
        m_context.beep();
        return;
    }
    if (settingsMode()) {
        transmitSettings(recipients);
    } else {
        transmitName();
    }
}

// The chosen mode stays.
void WindowAdmin::clear_but_Action() {
    if (m_destsHandler) {
        m_destsHandler->clearAllSelections();
    }
    // The heading must be back before setSelectionThingers runs, because that method reads the
    // popup's text to decide whether Add to and Replace are disabled.
    setPopUp(true);
    setSelectionThingers();
    m_newName->setText(QString());
}

void WindowAdmin::transmitSettings(const list& recipients) {
    // The first flag tells whether Add to / Replace was open to choice, the second whether Add to
    // was picked. Status Choices with Replace sends true and false; Networking sends false and
    // false. The controls are read here, before setPopUp and setSelectionThingers reset them.
    m_context.sendSettings(m_settingsChoice->currentText(), m_add->isEnabled(), m_add->isChecked(),
                           recipients.toTextList());
    setPopUp(true);
    setSelectionThingers();
}

void WindowAdmin::transmitName() {
    const QString oldName = getCurrentDestsSelectionAsList().toTextList().value(0);
    const QString newName = m_newName->text();
    const QPointer<WindowAdmin> self(this);
    // The window may be destroyed during this call, so self is tested before the result and before
    // any member is touched. Both names are local copies taken beforehand.
    const bool accepted = m_context.validateName(newName, oldName);
    if (!self || !accepted) {
        return;
    }
    // The handler exists here: transmit_but_Action got the recipients from it and returns early
    // when there are none.
    m_destsHandler->clearAllSelections();
    // Fetched after the validation, not before it, so the names sent along come from the directory
    // as it is now. Without a directory the list of names is empty.
    const TQdestinationList* directory = m_context.directory();
    const QStringList everybody =
        directory ? directory->getAllNamesAsList(QString()).toTextList() : QStringList();
    m_context.sendChangeName(oldName, newName, everybody);
    renameRow(oldName, newName);
    m_newName->setText(QString());
    setSelectionThingers();
}

// The row shows the new name at once, sorted ascending whatever "sortlast" says, until the
// directory's own rename refills the list.
void WindowAdmin::renameRow(const QString& oldName, const QString& newName) {
    // A negative row means the old name is not in the list, so there is nothing to show
    // differently.
    const qint32 renamed = m_destsHandler->getDestRow(oldName);
    if (renamed < 0) {
        return;
    }
    listCells::setText(*m_dests, renamed, kNameColumn, newName);
    std::vector<QTableWidgetItem*> rows;
    for (int row = 0; row < m_dests->rowCount(); ++row) {
        // takeItem hands the item over to this code, and setItem below gives it back. Taking the
        // whole column out first is needed because setItem deletes the item it replaces and does
        // not accept one that still belongs to a table.
        rows.push_back(m_dests->takeItem(row, kNameColumn));
    }
    // Whole items are moved, so a user's tag travels with the name. Renaming Bob to Dave among
    // Anna, Bob and Carl gives Anna, Carl, Dave. A missing item sorts as empty text, to the top.
    std::stable_sort(rows.begin(), rows.end(), [](QTableWidgetItem* a, QTableWidgetItem* b) {
        return (a ? a->text() : QString()).compare(b ? b->text() : QString(), Qt::CaseInsensitive) <
               0;
    });
    for (int row = 0; row < m_dests->rowCount(); ++row) {
        m_dests->setItem(row, kNameColumn, rows.at(row));
    }
}

} // namespace pax
