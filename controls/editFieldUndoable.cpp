/*
 * Turns keys, menu commands and clipboard text into edits that can be undone. Keys enter through
 * keyPress, and handleKeyDown lets listeners answer before it edits; menu commands enter through
 * menuItemAction, whose result tells whether the command ends here. Both routes meet in insertText
 * and deleteText, which either extend the undoer's last action or hand it a new one, so a run of
 * typing can form one undo step. A right click selects the word under the mouse before the menu
 * opens and reapplies the selection shortly afterwards.
 */
#include "controls/editFieldUndoable.h"

#include "controls/EditFieldDeleteAction.h"
#include "controls/EditFieldInsertAction.h"
#include "controls/MenuBackend.h"
#include "controls/editFieldUtils.h"
#include "controls/undoerMenuHandler.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QTimer>
#include <QWidget>

namespace pax {

// Reapplies a selection after 5 milliseconds, once the event loop runs again. Start and length are
// captured by value, so later changes of the selection do not alter what is reapplied.
undoableSelStartTimer::undoableSelStartTimer(EditField& field, qint32 selStart, qint32 selLength)
    : m_timer(std::make_unique<QTimer>()) {
    m_timer->setSingleShot(true);
    m_timer->setInterval(5);
    // The timer dies with this object, which the field owns, so the field outlives the call.
    QObject::connect(m_timer.get(), &QTimer::timeout, m_timer.get(),
                     [&field, selStart, selLength] { field.select(selStart, selLength); });
    m_timer->start();
}

undoableSelStartTimer::~undoableSelStartTimer() = default;

// Gives the key as a string, empty when it stands for no character, as with Shift alone. The table
// comes first because the text of keys such as Backspace is a control character, which the last
// test rejects.
QString editFieldUndoable::keyCharacter(const QKeyEvent& event) {
    static const std::pair<int, char16_t> special[] = {
        {Qt::Key_Home, kHome},           {Qt::Key_Enter, kEnter},       {Qt::Key_End, kEnd},
        {Qt::Key_Backspace, kBackspace}, {Qt::Key_Tab, kTab},           {Qt::Key_Backtab, kTab},
        {Qt::Key_PageUp, kPageUp},       {Qt::Key_PageDown, kPageDown}, {Qt::Key_Return, kReturn},
        {Qt::Key_Left, kLeft},           {Qt::Key_Right, kRight},       {Qt::Key_Up, kUp},
        {Qt::Key_Down, kDown},           {Qt::Key_Delete, kDelete}};
    for (const auto& [key, code] : special) {
        if (event.key() == key) {
            return QString(QChar(code));
        }
    }
    // With Ctrl held the event's text is a control character; the key names the character.
    if (event.modifiers().testFlag(Qt::ControlModifier) && event.key() >= 0x20 &&
        event.key() < 0x7f) {
        // Qt's letter key codes are the capitals, so Ctrl+C arrives as 0x43 and is returned as
        // "c".
        return QString(QChar(event.key()).toLower());
    }
    const QString text = event.text();
    if (text.isEmpty() || text.at(0).unicode() < 0x20 || text.at(0).unicode() == kDelete) {
        return {};
    }
    return text;
}

editFieldUndoable::editFieldUndoable()
    : m_menuHandler(std::make_unique<undoerMenuHandler>(*this)) {}

editFieldUndoable::~editFieldUndoable() = default;

bool editFieldUndoable::keyPress(const QString& key, bool command, bool shift) {
    // Ctrl+Shift belongs to the menu bar's shortcuts; a read-only field takes no edits.
    if ((command && shift) || key.isEmpty() || isReadOnly()) {
        return false;
    }
    // The flag holds only during this call; it is cleared again so that a later call of
    // handleKeyDown does not see an old Ctrl.
    m_commandHeld = command;
    const bool consumed = handleKeyDown(key);
    m_commandHeld = false;
    return consumed;
}

bool editFieldUndoable::handleKeyDown(const QString& key) {
    // Listeners come first and may consume any key, including the navigation keys that are passed
    // on below.
    if (raiseKeyDown(key)) {
        return true;
    }
    const char16_t c = key.at(0).unicode();
    switch (c) {
    case kTab:
    case kLeft:
    case kRight:
    case kUp:
    case kDown:
    case kHome:
    case kEnd:
    case kPageUp:
    case kPageDown:
    case kEnter:
        // Not consumed: moving the caret or the focus is left to the caller.
        return false;
    default:
        break;
    }
    if (commandHeld()) {
        // With Ctrl held no character is ever inserted; without a commandKey handler the key
        // counts as not consumed.
        return commandKey && commandKey(key);
    }
    if (c == kReturn && !isMultiLine()) {
        return false;
    }
    if (c == kBackspace) {
        deleteText(1);
    } else if (c == kDelete) {
        deleteText(-1);
    } else {
        // The widgets' text holds line ends as LF.
        insertText(c == kReturn ? QStringLiteral("\n") : key, false);
    }
    return true;
}

void editFieldUndoable::insertText(const QString& t, bool alone) {
    // Null both without a last action and when that action is of another kind, so typing after a
    // deletion starts a new undo step.
    auto* last = dynamic_cast<EditFieldInsertAction*>(m_undoer.getLastAction());
    if (!alone && last != nullptr && last->canAppend(*this)) {
        m_undoer.mergeIntoLast([&t](undoableAction& action) {
            static_cast<EditFieldInsertAction&>(action).append(t);
        });
        return;
    }
    // Pasting and setText pass alone as true and always arrive here, so they never join the typing
    // before them.
    m_undoer.newAction(std::make_shared<EditFieldInsertAction>(*this, t));
}

// A positive n deletes before the caret, a negative one after it, and 0 deletes the selection. A
// selection overrides the direction, so Backspace and Delete then do the same.
void editFieldUndoable::deleteText(qint32 n) {
    if (selLength() > 0) {
        n = 0;
    }
    // Keeps empty steps out of the undo history: Backspace at position 0, Delete at position 5 of
    // a 5 character text, or Clear without a selection.
    const bool nothingThere = (n > 0 && selStart() == 0) ||
                              (n < 0 && selStart() >= fieldText().size()) ||
                              (n == 0 && selLength() == 0);
    if (nothingThere) {
        return;
    }
    auto* last = dynamic_cast<EditFieldDeleteAction*>(m_undoer.getLastAction());
    // Only Backspace extends the last deletion; forward deletes and removed selections each become
    // an action of their own.
    if (n > 0 && last != nullptr && last->canAppend(*this)) {
        m_undoer.mergeIntoLast(
            [](undoableAction& action) { static_cast<EditFieldDeleteAction&>(action).append(); });
        return;
    }
    m_undoer.newAction(std::make_shared<EditFieldDeleteAction>(*this, n));
}

void editFieldUndoable::setText(const QString& t) {
    // With everything selected, the insertion replaces the old text and goes through the undoer
    // like any other edit.
    select(0, qint32(fieldText().size()));
    insertText(t, true);
    scrollToTop();
}

void editFieldUndoable::doSelectAll() {
    select(0, qint32(fieldText().size()));
}

void editFieldUndoable::doCut() {
    if (selLength() == 0) {
        return;
    }
    // The text must be copied before deleteText removes it from the field.
    QGuiApplication::clipboard()->setText(selText());
    deleteText(0);
}

void editFieldUndoable::doCopy() {
    if (selLength() > 0) {
        QGuiApplication::clipboard()->setText(selText());
    }
}

void editFieldUndoable::doPaste() {
    // Plain text only: a rich clipboard never reaches the field as markup.
    const QString text = QGuiApplication::clipboard()->text();
    if (!text.isEmpty()) {
        insertText(text, true);
    }
}

void editFieldUndoable::highlightWord(qint32 x, qint32 y) {
    const qint32 p = positionAt(x, y);
    // A click strictly inside the selection keeps it: for start 3 and length 4 that means
    // positions 4 to 6, while 3 and 7 select the word there.
    if (selLength() > 0 && selStart() < p && p < selStart() + selLength()) {
        return;
    }
    if (fieldText().isEmpty()) {
        return;
    }
    qint32 start = p;
    qint32 length = 0;
    // start goes in as the clicked position and comes back as the word's first one.
    editFieldUtils::editFieldFindWordPosition(fieldText(), start, length);
    select(start, length);
    refresh();
}

void editFieldUndoable::contextualClick(QPoint pos, QPoint globalPos) {
    highlightWord(pos.x(), pos.y());
    QWidget* widget = fieldWidget();
    m_menuHandler->displayMenu(globalPos.x() + 5, globalPos.y() + 10,
                               widget != nullptr ? widget->window() : nullptr);
    // The selection is read only after displayMenu has returned. Replacing the member destroys an
    // earlier timer, so its pending selection is dropped.
    m_selStartTimer = std::make_unique<undoableSelStartTimer>(*this, selStart(), selLength());
}

void editFieldUndoable::setMenuBackend(MenuBackend& backend) {
    // Only the address is kept, so the backend must outlive its use by this field.
    m_menuBackend = &backend;
}

MenuBackend& editFieldUndoable::menuBackend() const {
    return m_menuBackend != nullptr ? *m_menuBackend : qtMenuBackend();
}

void editFieldUndoable::enableMenuItems(menuItemEnabler& items) {
    items.enableItem(QStringLiteral("EditSelectAll"));
    if (selLength() > 0) {
        items.enableItem(QStringLiteral("EditCopy"));
    }
    // A read-only field offers just Select All and Copy; menuItemAction stops at the same point.
    if (isReadOnly()) {
        return;
    }
    if (m_undoer.undoAvailable()) {
        items.enableItem(QStringLiteral("EditUndo"));
    }
    if (m_undoer.redoAvailable()) {
        items.enableItem(QStringLiteral("EditRedo"));
    }
    if (selLength() > 0) {
        items.enableItem(QStringLiteral("EditCut"));
        items.enableItem(QStringLiteral("EditClear"));
    }
    // A clipboard holding only a picture has no text and leaves Paste disabled.
    if (!QGuiApplication::clipboard()->text().isEmpty()) {
        items.enableItem(QStringLiteral("EditPaste"));
    }
}

bool editFieldUndoable::menuItemAction(const QString& itemName) {
    // Undo, Redo and Select All let the command go on to the next handler, as the
    // application's handlers do; the others end it here.
    if (itemName == QLatin1String("EditSelectAll")) {
        doSelectAll();
        return false;
    }
    if (itemName == QLatin1String("EditCopy")) {
        doCopy();
        return true;
    }
    if (isReadOnly()) {
        return false;
    }
    if (itemName == QLatin1String("EditUndo")) {
        m_undoer.undo();
        return false;
    }
    if (itemName == QLatin1String("EditRedo")) {
        m_undoer.redo();
        return false;
    }
    if (itemName == QLatin1String("EditCut")) {
        doCut();
        return true;
    }
    if (itemName == QLatin1String("EditClear")) {
        // Unlike Cut, this leaves the clipboard alone; without a selection nothing changes, yet
        // the command ends here.
        deleteText(0);
        return true;
    }
    if (itemName == QLatin1String("EditPaste")) {
        return editPasteAction();
    }
    return false;
}

bool editFieldUndoable::editPasteAction() {
    doPaste();
    // True even when the clipboard had no text and nothing was inserted.
    return true;
}

} // namespace pax
