#include "controls/editFieldUndoableKeyChecker.h"

#include "controls/beeper.h"

#include <QClipboard>
#include <QGuiApplication>

namespace pax {

editFieldUndoableKeyChecker::editFieldUndoableKeyChecker() : m_beeper(&applicationBeeper()) {}

void editFieldUndoableKeyChecker::init(bool exclude, const QString& chars) {
    m_excludeTheChr = exclude;
    if (exclude) {
        for (const QChar c : chars) {
            m_importantCharactersArray.append(QString(c));
        }
    } else {
        m_importantCharactersString =
            chars + QChar(kBackspace) + QChar(kRight) + QChar(kLeft) + QChar(kTab);
    }
}

// In a single line, Return and Enter confirm and Tab moves on: keys for the window, never text.
bool editFieldUndoableKeyChecker::raiseKeyDown(const QString& key) {
    if (!isMultiLine() && (key == QChar(kReturn) || key == QChar(kEnter) || key == QChar(kTab))) {
        return false;
    }
    return !textOk(key);
}

bool editFieldUndoableKeyChecker::passes(QChar c) const {
    if (!isMultiLine() && (c == u'\r' || c == u'\n' || c == u'\t')) {
        return false;
    }
    if (m_excludeTheChr) {
        return !m_importantCharactersArray.contains(QString(c));
    }
    return m_importantCharactersString.contains(c);
}

bool editFieldUndoableKeyChecker::textOk(const QString& t) {
    for (const QChar c : t) {
        if (!passes(c)) {
            m_beeper->beep();
            return false;
        }
    }
    return true;
}

bool editFieldUndoableKeyChecker::handleKeyDown(const QString& key) {
    if (editFieldUndoable::handleKeyDown(key)) {
        return true;
    }
    if (!commandHeld() || textOk(fieldText())) {
        return false;
    }
    // The text fails the filter (it was set by the program, say from a peer's note): only the
    // refused characters go, as one action that Undo takes back.
    QString kept;
    for (const QChar c : fieldText()) {
        if (passes(c)) {
            kept.append(c);
        }
    }
    setText(kept);
    return true;
}

bool editFieldUndoableKeyChecker::doPasteChecked() {
    const QString text = QGuiApplication::clipboard()->text();
    if (text.isEmpty()) {
        return false;
    }
    if (textOk(text)) {
        insertText(text, true);
    }
    return true;
}

} // namespace pax
