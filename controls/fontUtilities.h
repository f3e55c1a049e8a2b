#pragma once

#include <QStringList>

class QComboBox;

namespace pax::fontUtilities {

// Adds every installed font family to the end of popup, in the system's order, and selects the
// row of the last one whose name equals name ignoring case; without one the selection stays.
void fontUtilsFillFontMenu(QComboBox* popup, const QString& name);
// The same over a given list of families.
void fillFontMenu(QComboBox* popup, const QString& name, const QStringList& families);

} // namespace pax::fontUtilities
