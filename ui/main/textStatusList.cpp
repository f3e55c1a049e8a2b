/*
 * Draws a roster list as aligned text lines and fits the widget or its window to them. A paint or
 * a call to lines goes through applyStyle and then layoutLines, which calls calculateSizes while
 * initialized is false. The cached texts and widths serve until the owner clears that flag, but
 * the on-line tags are read afresh on each layout. Mouse moves use the cached line height to find
 * the row whose notes become the tooltip.
 */
#include "ui/main/textStatusList.h"

#include "settings/TextAttributes.h"
#include "settings/widgets/textStyleWidgets.h"

#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QTextDocument>
#include <QTreeWidget>

#include <algorithm>

namespace pax {

namespace {

constexpr int kStatusColumn = 0;
constexpr int kNameColumn = 1;
constexpr int kNotesColumn = 2;
constexpr int kDateColumn = 3;
const QColor kOnLine(0x00, 0x00, 0x00);
const QColor kOffLine(0x88, 0x88, 0x88);

QString cellTag(const QTreeWidgetItem& row, int column) {
    return row.data(column, textStatusList::tagRole).toString();
}

} // namespace

textStatusList::textStatusList(QWidget* parent) : QWidget(parent) {
    // Without tracking, Qt sends moves only while a button is held.
    setMouseTracking(true);
}

textStatusList::~textStatusList() = default;

// Painting and lines() both prepare their painter here, so text is measured in the style it is
// drawn in.
void textStatusList::applyStyle(QPainter& g) const {
    g.setFont(font());
    g.setPen(palette().windowText().color());
    if (ta) {
        textStyleWidgets::setGraphicsStyle(*ta, g);
    }
}

void textStatusList::calculateSizes(QPainter& g) {
    const int rows = l ? l->topLevelItemCount() : 0;
    m_names.assign(rows, QString());
    m_statuses.assign(rows, QString());
    m_nameWidths.assign(rows, 0);
    const QFontMetrics metrics = g.fontMetrics();
    m_maxWidth = 0;
    m_maxNameWidth = 0;
    m_lineHeight = metrics.height();
    int totalHeight = 0;
    int widestStatus = 0;
    for (int i = 0; i < rows; ++i) {
        const QTreeWidgetItem& row = *l->topLevelItem(i);
        totalHeight += m_lineHeight;
        m_names[i] = row.text(kNameColumn);
        m_nameWidths[i] = metrics.horizontalAdvance(m_names[i]);
        m_maxNameWidth = std::max(m_maxNameWidth, m_nameWidths[i]);
        QString status = QStringLiteral(": ") + row.text(kStatusColumn);
        if (showDate) {
            status += QStringLiteral(" @ ") + cellTag(row, kDateColumn);
        }
        widestStatus = std::max(widestStatus, metrics.horizontalAdvance(status));
        m_statuses[i] = std::move(status);
    }
    m_maxWidth = m_maxNameWidth + widestStatus;
    // Set before resizing, so a paint that the resize brings about does not measure again.
    initialized = true;
    sizeToFit(totalHeight);
}

void textStatusList::sizeToFit(int totalHeight) {
    if (dontResizeWin) {
        resize(m_maxWidth + 18, totalHeight + 5);
        if (window() != this) {
            move(window()->width() / 2 - width() / 2, y());
        }
    } else {
        // A widest line of 60 gives 85, one of 100 gives 115.
        window()->resize(std::max(85, m_maxWidth + 15), totalHeight + 5);
    }
}

std::vector<textStatusList::line> textStatusList::layoutLines(QPainter& g) {
    if (!l) {
        return {};
    }
    if (!initialized) {
        calculateSizes(g);
    }
    // The list may have changed since it was measured: the smaller count keeps both lookups in
    // range, and added rows wait for the next measuring.
    const int rows = std::min<int>(int(m_names.size()), l->topLevelItemCount());
    std::vector<line> laid;
    int baseline = g.fontMetrics().ascent();
    for (int i = 0; i < rows; ++i) {
        const bool onLine = cellTag(*l->topLevelItem(i), kStatusColumn) == QLatin1String("1");
        // With inset 4, widest name 60 and this name 45, the name starts at 19 and ends at 64,
        // where the status starts.
        laid.push_back({m_names[i], m_statuses[i], inset + m_maxNameWidth - m_nameWidths[i],
                        inset + m_maxNameWidth, inset + baseline, onLine ? kOnLine : kOffLine});
        baseline += g.fontMetrics().height();
    }
    return laid;
}

std::vector<textStatusList::line> textStatusList::lines() {
    // Only font metrics are needed, so one pixel will do; measuring here can still resize the
    // widget or window.
    QImage scratch(1, 1, QImage::Format_ARGB32);
    QPainter g(&scratch);
    applyStyle(g);
    return layoutLines(g);
}

void textStatusList::paintEvent(QPaintEvent*) {
    if (!l) {
        return;
    }
    QPainter g(this);
    applyStyle(g);
    for (const line& each : layoutLines(g)) {
        g.setPen(each.colour);
        g.drawText(QPoint(each.nameX, each.baseline), each.name);
        g.drawText(QPoint(each.statusX, each.baseline), each.status);
    }
    if (dontResizeWin) {
        // The outline reaches one pixel past the size given, hence the minus one.
        g.drawRect(0, 0, width() - 1, height() - 1);
    }
}

void textStatusList::mouseMoveEvent(QMouseEvent* event) {
    QWidget::mouseMoveEvent(event);
    if (m_lineHeight == 0) {
        return; // not measured: over no line
    }
    pointerAtLine(int(event->position().y()) / m_lineHeight);
}

// Notes are the user's own text: shown as typed, never read as markup.
void textStatusList::pointerAtLine(int lineIndex) {
    if (lineIndex == m_curMouseLine) {
        return;
    }
    m_curMouseLine = lineIndex;
    const bool onRow = l && lineIndex >= 0 && lineIndex < l->topLevelItemCount();
    // Below the last row the text is empty, which clears the tooltip.
    m_helpTag = onRow ? l->topLevelItem(lineIndex)->text(kNotesColumn) : QString();
    setToolTip(m_helpTag.isEmpty() ? QString() : Qt::convertFromPlainText(m_helpTag));
}

} // namespace pax
