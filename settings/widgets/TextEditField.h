#pragma once

#include "settings/styledTextField.h"

class QTextCharFormat;
class QTextEdit;

namespace pax {

// A rich-text edit control as a styled text field. The control must outlive this object. The
// selection's attribute is the one all its characters share; the whole field's is the
// document's default font and the control's text colour.
class TextEditField : public styledTextField {
public:
    explicit TextEditField(QTextEdit& edit);

    QString text() const override;
    qsizetype selectionStart() const override;
    qsizetype selectionLength() const override;
    void select(qsizetype start, qsizetype length) override;
    TextStyleTarget& wholeField() override { return m_whole; }
    TextStyleTarget& selection() override { return m_selection; }

private:
    // A part of the control's text as a style target.
    class EditTarget : public TextStyleTarget {
    public:
        explicit EditTarget(QTextEdit& edit) : m_edit(edit) {}

    protected:
        QTextEdit& m_edit;
    };

    class WholeField : public EditTarget {
    public:
        using EditTarget::EditTarget;
        Variant attribute(TextAttribute which) const override;
        void setAttribute(TextAttribute which, const Variant& value) override;
    };

    class Selection : public EditTarget {
    public:
        using EditTarget::EditTarget;
        Variant attribute(TextAttribute which) const override;
        void setAttribute(TextAttribute which, const Variant& value) override;

    private:
        Variant attributeOf(const QTextCharFormat& format, TextAttribute which) const;
    };

    QTextEdit& m_edit;
    WholeField m_whole;
    Selection m_selection;
};

} // namespace pax
