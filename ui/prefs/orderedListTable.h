#pragma once

#include "core/Variant.h"
#include "storage/ListBox.h"

#include <QTableWidget>

#include <functional>

class QPainter;

namespace pax {

// The ordered-list editor's list: two columns under a heading, one selectable row per entry,
// each cell with a text and a tag (a value kept beside the text). Rows are reordered by dragging
// whole rows; a heading click sorts only while sortable answers true.
class orderedListTable : public QTableWidget, public ListBox {
public:
    explicit orderedListTable(QWidget* parent = nullptr);

    // ListBox: what the settings list reads back.
    qsizetype rowCount() const override { return QTableWidget::rowCount(); }
    QString cellText(qsizetype row, int column) const override;
    Variant cellTag(qsizetype row, int column) const override;

    // Appends a row whose column 0 text is name; its other cells are empty, its tags nil.
    qsizetype addRow(const QString& name);
    void setCellText(qsizetype row, int column, const QString& text);
    void setCellTag(qsizetype row, int column, const Variant& tag);
    // -1 when no row is selected.
    qsizetype selectedRow() const;
    void selectRow(qsizetype row);
    // Moves the whole row from to the place to (texts and tags together); it stays selected.
    void moveRow(qsizetype from, qsizetype to);
    // A heading click on column: sorts by it when sortable allows.
    void headingClicked(int column);

    // Before a cell's text is drawn: sets up painter; true means the text was drawn already.
    std::function<bool(QPainter& painter, qsizetype row, int column)> cellTextPaint;
    // Whether a heading click sorts; empty: it does.
    std::function<bool()> sortable;

protected:
    void dropEvent(QDropEvent* event) override;

private:
    QTableWidgetItem& itemAt(qsizetype row, int column);
    Qt::SortOrder m_nextOrder = Qt::AscendingOrder;
};

} // namespace pax
