/*
 * Stands in for a styled text field in tests by keeping a full set of attribute values for each
 * character in memory. Calls to select() set a range, and the selection target then reads and
 * writes the characters in that range through a reference to the field. The whole-field target
 * holds separate values and logs its writes, so setting it leaves the characters as they were.
 * Tests read the result with at() or map().
 */
#pragma once

#include "settings/TextStyleTarget.h"
#include "settings/styledTextField.h"

#include <QList>
#include <QString>

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

namespace pax::testing {

using AttributeValues = std::array<Variant, 6>; // indexed by TextAttribute

// A style target that keeps its values and the order in which they were set.
class RecordingStyleTarget : public TextStyleTarget {
public:
    explicit RecordingStyleTarget(AttributeValues values = plain()) : values(std::move(values)) {}

    // The entries must stay in the order of TextAttribute, because its values are used directly as
    // indexes.
    static AttributeValues plain() {
        return {Variant("Geneva"), Variant(11.0),  Variant(Color{}),
                Variant(false),    Variant(false), Variant(false)};
    }

    Variant attribute(TextAttribute which) const override { return values[size_t(which)]; }
    void setAttribute(TextAttribute which, const Variant& value) override {
        values[size_t(which)] = value;
        // Every write is logged, even one that repeats the current value.
        setOrder.push_back(which);
    }

    AttributeValues values;
    std::vector<TextAttribute> setOrder;
};

// A text field whose every character carries its own attributes.
class FakeStyledField : public styledTextField {
public:
    // There is one entry per UTF-16 unit, so positions here match QString indexes.
    explicit FakeStyledField(const QString& text)
        : m_text(text), m_chars(size_t(text.size()), RecordingStyleTarget::plain()),
          m_selection(*this) {}

    QString text() const override { return m_text; }
    qsizetype selectionStart() const override { return m_start; }
    qsizetype selectionLength() const override { return m_length; }
    void select(qsizetype start, qsizetype length) override {
        // The start is clamped first because the room left for the length depends on it: in a text
        // of 5, select(3, 10) gives start 3 and length 2.
        m_start = std::clamp<qsizetype>(start, 0, m_text.size());
        m_length = std::clamp<qsizetype>(length, 0, m_text.size() - m_start);
    }
    TextStyleTarget& wholeField() override { return m_whole; }
    TextStyleTarget& selection() override { return m_selection; }

    AttributeValues& at(qsizetype position) { return m_chars[size_t(position)]; }
    // Nothing is clamped here, so the range must lie within the text; a length of zero writes
    // nothing.
    void setRange(qsizetype start, qsizetype length, TextAttribute which, const Variant& value) {
        for (qsizetype i = start; i < start + length; ++i) {
            at(i)[size_t(which)] = value;
        }
    }
    // The positions whose attribute equals value, as one text of '#' and '.'.
    QString map(TextAttribute which, const Variant& value) const {
        QString marks;
        for (const AttributeValues& c : m_chars) {
            marks += c[size_t(which)] == value ? u'#' : u'.';
        }
        return marks;
    }

    RecordingStyleTarget m_whole;

private:
    class SelectionTarget : public TextStyleTarget {
    public:
        explicit SelectionTarget(FakeStyledField& field) : m_field(field) {}
        Variant attribute(TextAttribute which) const override {
            const qsizetype start = m_field.m_start;
            // An empty selection has no character to read, so the whole-field value answers.
            if (m_field.m_length == 0) {
                return m_field.m_whole.attribute(which);
            }
            const Variant first = m_field.at(start)[size_t(which)];
            for (qsizetype i = start + 1; i < start + m_field.m_length; ++i) {
                if (!(m_field.at(i)[size_t(which)] == first)) {
                    // An empty Variant means that the selected characters differ.
                    return Variant();
                }
            }
            return first;
        }
        void setAttribute(TextAttribute which, const Variant& value) override {
            m_field.setRange(m_field.m_start, m_field.m_length, which, value);
        }

    private:
        FakeStyledField& m_field;
    };

    const AttributeValues& at(qsizetype position) const { return m_chars[size_t(position)]; }

    QString m_text;
    std::vector<AttributeValues> m_chars;
    qsizetype m_start = 0;
    qsizetype m_length = 0;
    SelectionTarget m_selection;
};

} // namespace pax::testing
