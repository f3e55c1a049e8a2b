#pragma once

#include <QIcon>
#include <QString>
#include <QVariant>

class QTableWidget;

namespace pax::listCells {

// A list box's cells as the roster controllers see them: text shown as plain text, one tag
// (a value kept beside the text) per cell, one picture per row, held in the row's first cell.
// Each setter leaves the cell alone when it already holds the value, so a refill that writes
// the same rows again redraws nothing.
inline constexpr int tagRole = Qt::UserRole;

QString text(const QTableWidget& list, int row, int column);
void setText(QTableWidget& list, int row, int column, const QString& text);
// An invalid QVariant: the cell has no tag.
QVariant tag(const QTableWidget& list, int row, int column);
void setTag(QTableWidget& list, int row, int column, const QVariant& tag);
// A null icon removes the picture.
void setPicture(QTableWidget& list, int row, const QIcon& picture);
bool hasPicture(const QTableWidget& list, int row);
bool isSelected(const QTableWidget& list, int row);
void setSelected(QTableWidget& list, int row, bool selected);

} // namespace pax::listCells
