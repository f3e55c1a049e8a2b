#pragma once

#include "controls/editFieldUndoable.h"
#include "controls/editFieldUndoableWidget.h"

#include <QStringList>

namespace pax {

class beeper;

// An undoable field with a character filter, given once by init: in exclude mode the listed
// characters are refused, in include mode only they (and Backspace, Left, Right, Tab) pass.
// A refused key or paste beeps and changes nothing. Until init every key is refused.
// A single-line field never filters Return and Enter: they go on to its window, whose default
// button they press. It never takes a line end or a tab as text either (a paste holding one is
// refused), since its text is one line: a name, a number, an address.
class editFieldUndoableKeyChecker : public editFieldUndoable {
public:
    editFieldUndoableKeyChecker();

    void init(bool exclude, const QString& chars);
    // The beep of a refusal; the default is applicationBeeper(). Must outlive the field.
    void setBeeper(beeper& sound) { m_beeper = &sound; }

    // The clipboard's text when every character passes; refused: a beep and nothing pasted.
    // false: the clipboard holds no text.
    bool doPasteChecked();
    void doPaste() override { doPasteChecked(); }

protected:
    bool raiseKeyDown(const QString& key) override;
    bool handleKeyDown(const QString& key) override;
    bool editPasteAction() override { return doPasteChecked(); }

private:
    // Whether t passes the filter; beeps when it does not.
    bool textOk(const QString& t);
    bool passes(QChar c) const;

    QStringList m_importantCharactersArray;
    bool m_excludeTheChr = false;
    QString m_importantCharactersString;
    beeper* m_beeper;
};

// The system's character-checking fields.
using editFieldUndoableKeyCheckerLine =
    editFieldUndoableWidget<QLineEdit, editFieldUndoableKeyChecker>;
using editFieldUndoableKeyCheckerMultiLine =
    editFieldUndoableWidget<QPlainTextEdit, editFieldUndoableKeyChecker>;

} // namespace pax
