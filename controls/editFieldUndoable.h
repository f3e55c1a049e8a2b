#pragma once

#include "controls/EditFieldAction.h"
#include "controls/menuCommandTarget.h"
#include "controls/undoer.h"

#include <QPoint>
#include <QString>

#include <functional>
#include <memory>

class QKeyEvent;
class QTimer;
class QWidget;

namespace pax {

class MenuBackend;
class editFieldUndoable;
class undoerMenuHandler;

// Puts a field's selection back 5 ms after a contextual click, once the widget has finished
// its own handling of the click. Fires once, on the event loop.
class undoableSelStartTimer {
public:
    undoableSelStartTimer(EditField& field, qint32 selStart, qint32 selLength);
    ~undoableSelStartTimer();
    undoableSelStartTimer(const undoableSelStartTimer&) = delete;
    undoableSelStartTimer& operator=(const undoableSelStartTimer&) = delete;

private:
    std::unique_ptr<QTimer> m_timer;
};

// The one key, menu and mouse path of the system's undoable text fields: every change of the
// text goes through the field's own undoer, and Qt's own undo never acts. The Qt widgets
// (editFieldUndoableWidget.h) supply the text access and feed their events in here.
class editFieldUndoable : public EditField, public menuCommandTarget {
public:
    // Key character codes.
    static constexpr char16_t kHome = 1, kEnter = 3, kEnd = 4, kBackspace = 8, kTab = 9,
                              kPageUp = 11, kPageDown = 12, kReturn = 13, kLeft = 28, kRight = 29,
                              kUp = 30, kDown = 31, kDelete = 127;
    // The key's character as the field handles it, or empty for a key it leaves to Qt.
    static QString keyCharacter(const QKeyEvent& event);

    editFieldUndoable();
    ~editFieldUndoable() override;

    // The field's events for the window that holds it; a missing handler counts as false.
    // commandKey: a key with Ctrl (Command), after the field's own filtering.
    std::function<bool(const QString& key)> commandKey;
    // keyDown: every key before anything else; true: consumed.
    std::function<bool(const QString& key)> keyDown;
    // mouseDown: a click that is not a contextual click, in field coordinates; true: consumed.
    std::function<bool(qint32 x, qint32 y)> mouseDown;

    // One key press; false: Qt's own widget behaviour acts on it (with no undo record).
    bool keyPress(const QString& key, bool command, bool shift);
    // A contextual click at pos (field coordinates), globalPos the same point on the screen.
    void contextualClick(QPoint pos, QPoint globalPos);
    bool raiseMouseDown(qint32 x, qint32 y) { return mouseDown && mouseDown(x, y); }

    // t in place of the selection; alone false lets it merge into the previous typing.
    void insertText(const QString& t, bool alone);
    // n > 0: n characters before the caret; n < 0: -n after it; 0 (or any n with a selection):
    // the selection.
    void deleteText(qint32 n);
    // The whole text replaced by t as one action: Undo brings the old text back, selected.
    void setText(const QString& t);
    void doSelectAll();
    void doCut();
    void doCopy();
    // The clipboard's plain text, when it holds any, as an action of its own.
    virtual void doPaste();
    // Selects the word under (x, y), unless the point lies strictly inside the selection.
    void highlightWord(qint32 x, qint32 y);
    bool isActionInProgress() const { return m_undoer.actionInProgress() != nullptr; }
    undoer& history() { return m_undoer; }

    // Where the contextual menu is shown; the default is qtMenuBackend(). Must outlive the field.
    void setMenuBackend(MenuBackend& backend);
    MenuBackend& menuBackend() const;
    const undoerMenuHandler& menuHandler() const { return *m_menuHandler; }

    void enableMenuItems(menuItemEnabler& items) override;
    bool menuItemAction(const QString& itemName) override;

    virtual bool isReadOnly() const = 0;
    virtual bool isMultiLine() const = 0;

protected:
    virtual bool handleKeyDown(const QString& key);
    virtual bool raiseKeyDown(const QString& key) { return keyDown && keyDown(key); }
    // Edit > Paste; true: handled.
    virtual bool editPasteAction();
    // Ctrl is held for the key being handled.
    bool commandHeld() const { return m_commandHeld; }

    virtual void scrollToTop() = 0;
    // The character position at (x, y), field coordinates.
    virtual qint32 positionAt(qint32 x, qint32 y) const = 0;
    virtual QWidget* fieldWidget() = 0;

private:
    undoer m_undoer;
    std::unique_ptr<undoerMenuHandler> m_menuHandler;
    std::unique_ptr<undoableSelStartTimer> m_selStartTimer;
    MenuBackend* m_menuBackend = nullptr; // null: qtMenuBackend(), looked up when a menu shows
    bool m_commandHeld = false;
};

} // namespace pax
