#pragma once

#include "core/Variant.h"

#include <QString>

namespace pax {

// What an ordered settings list reads of the list box that edits it: the rows, the text of
// their cells and the value each cell carries beside its text (column 0 is the first column).
class ListBox {
public:
    virtual ~ListBox() = default;
    virtual qsizetype rowCount() const = 0;
    virtual QString cellText(qsizetype row, int column) const = 0;
    // The value the editor keeps with the cell (a status choice's colour); nil when none.
    virtual Variant cellTag(qsizetype row, int column) const = 0;
};

} // namespace pax
