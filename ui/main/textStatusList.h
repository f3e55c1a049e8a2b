#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

#include <memory>
#include <vector>

class QPainter;
class QTreeWidget;

namespace pax {

class TextAttributes;

// The roster as compact lines of text, one per row of a roster list: the name right-aligned on
// a column edge, then ": " and the status, optionally " @ " and the date. On-line users are black,
// the others grey; the pointer's line shows that user's notes as a help tag. It measures at its
// first paint (again once initialized is cleared) and then sizes itself inside its window
// (dontResizeWin, with a frame) or its window. The list's columns are the roster's: 0 status
// (tag "1" when on line), 1 name, 2 notes, 3 date (its tag is the date text); tags are each
// cell's data under tagRole.
class textStatusList : public QWidget {
public:
    static constexpr int tagRole = Qt::UserRole;

    explicit textStatusList(QWidget* parent = nullptr);
    ~textStatusList() override;

    // Set by the owner, which then has the control repainted. Not owned; null draws nothing.
    QTreeWidget* l = nullptr;
    std::shared_ptr<const TextAttributes> ta; // null: the control's own font
    qint32 inset = 0;
    bool dontResizeWin = false;
    bool showDate = false;
    // Cleared by the owner when the rows or the style change.
    bool initialized = false;

    // One measured line as painted: where each text starts, on which baseline, in what colour.
    struct line {
        QString name;
        QString status;
        int nameX = 0;
        int statusX = 0;
        int baseline = 0;
        QColor colour;
    };
    // Measures now when not initialized, then gives the lines as they are painted.
    std::vector<line> lines();

    // Measures with g, whose style must be the control's, and sizes to fit.
    void calculateSizes(QPainter& g);

    qint32 maxWidth() const { return m_maxWidth; }
    qint32 maxNameWidth() const { return m_maxNameWidth; }
    qint32 lineHeight() const { return m_lineHeight; }
    // The notes of the line last under the pointer, as plain text; empty over no line.
    const QString& helpTag() const { return m_helpTag; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    void applyStyle(QPainter& g) const;
    std::vector<line> layoutLines(QPainter& g);
    void sizeToFit(int totalHeight);
    void pointerAtLine(int lineIndex);

    qint32 m_maxWidth = 0;
    qint32 m_maxNameWidth = 0;
    std::vector<QString> m_names;
    std::vector<QString> m_statuses;
    std::vector<qint32> m_nameWidths;
    qint32 m_lineHeight = 0;
    qint32 m_curMouseLine = -1; // no line yet, so the first line reached shows its notes
    QString m_helpTag;
};

} // namespace pax
