#pragma once

#include "settings/stateWindow.h"

#include <QHash>
#include <QString>

class QTableView;

namespace pax {

// The layout of a list that a window state keeps: the column widths as text ("55,70,*,120",
// "*" for the column that takes the rest), the heading index (the sort column, negative for
// none) and each column's sort direction (1 ascending, -1 descending).
class rosterListLayout {
public:
    virtual ~rosterListLayout() = default;
    virtual QString columnWidths() const = 0;
    virtual void setColumnWidths(const QString& widths) = 0;
    virtual qint32 headingIndex() const = 0;
    virtual void setHeadingIndex(qint32 column) = 0;
    virtual qint32 sortDirection(qint32 column) const = 0;
    virtual void setSortDirection(qint32 column, qint32 direction) = 0;
};

// The main roster window as its state sees it: its geometry and its list "users".
class mainStateWindow : public stateWindow {
public:
    virtual rosterListLayout& usersLayout() = 0;
    virtual const rosterListLayout& usersLayout() const = 0;
};

// The layout of a table view's columns: widths in pixels, the stretching column as "*". Qt keeps
// one direction for the sorted column; the others' are kept here. The view must outlive it.
class tableListLayout : public rosterListLayout {
public:
    explicit tableListLayout(QTableView& view) : m_view(view) {}

    QString columnWidths() const override;
    // Entries that are no whole number of pixels nor "*" leave their column as it is.
    void setColumnWidths(const QString& widths) override;
    qint32 headingIndex() const override;
    void setHeadingIndex(qint32 column) override;
    qint32 sortDirection(qint32 column) const override;
    void setSortDirection(qint32 column, qint32 direction) override;

private:
    QTableView& m_view;
    QHash<qint32, qint32> m_directions;
};

} // namespace pax
