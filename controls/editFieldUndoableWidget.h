#pragma once

#include "controls/editFieldUndoable.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextCursor>

#include <algorithm>
#include <type_traits>

namespace pax {

// An undoable field on a Qt text widget: Base is QLineEdit (single line) or QPlainTextEdit
// (multi-line), Core is editFieldUndoable or a subclass of it. The widget only supplies text
// access and hands its key, mouse and context-menu events to Core's one path.
template <class Base, class Core>
class editFieldUndoableWidget : public Base, public Core {
    static constexpr bool kMultiLine = std::is_base_of_v<QPlainTextEdit, Base>;

public:
    explicit editFieldUndoableWidget(QWidget* parent = nullptr) : Base(parent) {
        if constexpr (kMultiLine) {
            Base::setUndoRedoEnabled(false);
            Base::viewport()->setCursor(Qt::IBeamCursor);
        } else {
            Base::setCursor(Qt::IBeamCursor);
        }
    }

    using Core::setText;

    QString fieldText() const override {
        if constexpr (kMultiLine) {
            return Base::toPlainText();
        } else {
            return Base::text();
        }
    }
    qint32 selStart() const override {
        if constexpr (kMultiLine) {
            return Base::textCursor().selectionStart();
        } else {
            return Base::hasSelectedText() ? Base::selectionStart() : Base::cursorPosition();
        }
    }
    qint32 selLength() const override {
        if constexpr (kMultiLine) {
            const QTextCursor cursor = Base::textCursor();
            return cursor.selectionEnd() - cursor.selectionStart();
        } else {
            return qint32(Base::selectedText().size());
        }
    }
    void select(qint32 start, qint32 length) override {
        const qint32 size = qint32(fieldText().size());
        start = std::clamp(start, 0, size);
        const qint32 end = std::clamp(start + length, start, size);
        if constexpr (kMultiLine) {
            QTextCursor cursor(Base::document());
            cursor.setPosition(start);
            cursor.setPosition(end, QTextCursor::KeepAnchor);
            Base::setTextCursor(cursor);
        } else if (end == start) {
            Base::setCursorPosition(start);
        } else {
            Base::setSelection(start, end - start);
        }
    }
    void replaceSelection(const QString& t) override {
        if constexpr (kMultiLine) {
            QTextCursor cursor = Base::textCursor();
            cursor.insertText(t);
            Base::setTextCursor(cursor);
        } else {
            // Set whole, so that the line edit neither filters the text nor keeps a history of
            // its own that its undo keys could reach.
            const QString old = Base::text();
            const qint32 start = selStart();
            Base::setText(old.left(start) + t + old.mid(start + selLength()));
            Base::setCursorPosition(start + qint32(t.size()));
        }
    }
    void refresh() override { Base::update(); }
    bool isReadOnly() const override { return Base::isReadOnly(); }
    bool isMultiLine() const override { return kMultiLine; }

protected:
    void scrollToTop() override {
        if constexpr (kMultiLine) {
            Base::verticalScrollBar()->setValue(0);
        }
    }
    qint32 positionAt(qint32 x, qint32 y) const override {
        if constexpr (kMultiLine) {
            return Base::cursorForPosition(QPoint(x, y)).position();
        } else {
            return const_cast<editFieldUndoableWidget*>(this)->cursorPositionAt(QPoint(x, y));
        }
    }
    QWidget* fieldWidget() override { return this; }

    bool event(QEvent* e) override {
        // A Ctrl key goes to the menu bar's shortcuts first; one they do not take comes back
        // as a key press.
        if (e->type() == QEvent::ShortcutOverride &&
            static_cast<QKeyEvent*>(e)->modifiers().testFlag(Qt::ControlModifier)) {
            e->ignore();
            return true;
        }
        return Base::event(e);
    }

    void keyPressEvent(QKeyEvent* e) override {
        // Undo, redo and the clipboard keys reach the field only when no menu bar took them
        // (a modal dialog blocks its shortcuts): the field answers them as the menu would, never
        // as typed letters, and never through the widget's own editing, which would edit past
        // the field's history.
        const Qt::KeyboardModifiers modifiers = e->modifiers();
        if (const QString item = standardEditItem(*e); !item.isEmpty()) {
            const QString key = Core::keyCharacter(*e);
            const bool raised = !modifiers.testFlag(Qt::ShiftModifier) && !key.isEmpty() &&
                                Core::commandKey && Core::commandKey(key);
            if (!raised) {
                Core::menuItemAction(item);
            }
            e->accept();
            return;
        }
        if (Core::keyPress(Core::keyCharacter(*e), modifiers.testFlag(Qt::ControlModifier),
                           modifiers.testFlag(Qt::ShiftModifier))) {
            e->accept();
            return;
        }
        Base::keyPressEvent(e);
    }

    void mousePressEvent(QMouseEvent* e) override {
        if (e->button() != Qt::RightButton) {
            const QPoint at = e->position().toPoint();
            if (Core::raiseMouseDown(at.x(), at.y())) {
                e->accept();
                return;
            }
        }
        Base::mousePressEvent(e);
    }

    void contextMenuEvent(QContextMenuEvent* e) override {
        Core::contextualClick(e->pos(), e->globalPos());
        e->accept();
    }

private:
    static QString standardEditItem(const QKeyEvent& e) {
        static const std::pair<QKeySequence::StandardKey, const char*> items[] = {
            {QKeySequence::Undo, "EditUndo"},   {QKeySequence::Redo, "EditRedo"},
            {QKeySequence::Cut, "EditCut"},     {QKeySequence::Copy, "EditCopy"},
            {QKeySequence::Paste, "EditPaste"}, {QKeySequence::SelectAll, "EditSelectAll"}};
        for (const auto& [key, name] : items) {
            if (e.matches(key)) {
                return QString::fromLatin1(name);
            }
        }
        return {};
    }
};

// The system's undoable fields.
using editFieldUndoableLine = editFieldUndoableWidget<QLineEdit, editFieldUndoable>;
using editFieldUndoableMultiLine = editFieldUndoableWidget<QPlainTextEdit, editFieldUndoable>;

} // namespace pax
