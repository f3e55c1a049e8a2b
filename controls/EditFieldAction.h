#pragma once

#include <QString>

namespace pax {

// What the edit actions need of a text field: positions are 0-based offsets into fieldText().
class EditField {
public:
    virtual ~EditField() = default;
    virtual QString fieldText() const = 0;
    virtual qint32 selStart() const = 0;
    // 0: a plain caret at selStart().
    virtual qint32 selLength() const = 0;
    virtual void select(qint32 start, qint32 length) = 0;
    // Replaces the selection by t and leaves the caret after it.
    virtual void replaceSelection(const QString& t) = 0;
    virtual void refresh() = 0;

    QString selText() const { return fieldText().mid(selStart(), selLength()); }
};

// The common part of the edit actions: the field's selection when the action was made, and the
// text the action removes. The field must outlive the action (it owns the undoer holding it).
class EditFieldAction {
public:
    explicit EditFieldAction(EditField& field);
    virtual ~EditFieldAction() = default;

    EditField& field() const { return *m_e; }
    const QString& replacedText() const { return m_replacedText; }
    qint32 selStart() const { return m_selStart; }
    qint32 selLength() const { return m_selLength; }

protected:
    EditField* m_e;
    QString m_replacedText;
    qint32 m_selLength;
    qint32 m_selStart;
};

} // namespace pax
