/*
 * Keeps a text and its selection in plain members and supplies them to the field class it derives
 * from, so that class can be run without a widget. Core can be replaced by a class derived from
 * editFieldUndoable.
 */
#pragma once

#include "controls/editFieldUndoable.h"

#include <algorithm>

namespace pax::test {

// An undoable field over a string in memory: the key path and the undo history without a widget.
template <class Core = editFieldUndoable>
class MemoryEditField : public Core {
public:
    explicit MemoryEditField(QString text = {}, qint32 start = 0, qint32 length = 0)
        : m_text(std::move(text)) {
        // Goes through select so that a start or length beyond the text is cut to fit.
        MemoryEditField::select(start, length);
    }

    QString fieldText() const override { return m_text; }
    qint32 selStart() const override { return m_start; }
    qint32 selLength() const override { return m_length; }
    void select(qint32 start, qint32 length) override {
        // The start is limited first, as the length depends on it: in "abc", select(2, 5) gives
        // start 2 and length 1.
        m_start = std::clamp(start, 0, qint32(m_text.size()));
        m_length = std::clamp(length, 0, qint32(m_text.size()) - m_start);
    }
    void replaceSelection(const QString& t) override {
        m_text.replace(m_start, m_length, t);
        // Leaves an empty selection behind the new text.
        m_start += qint32(t.size());
        m_length = 0;
    }
    void refresh() override {}
    bool isReadOnly() const override { return readOnly; }
    bool isMultiLine() const override { return multiLine; }

    bool readOnly = false;
    bool multiLine = false;

protected:
    void scrollToTop() override {}
    // The x coordinate itself is the text position.
    qint32 positionAt(qint32 x, qint32) const override { return x; }
    QWidget* fieldWidget() override { return nullptr; }

private:
    QString m_text;
    qint32 m_start = 0;
    qint32 m_length = 0;
};

} // namespace pax::test
