#pragma once

#include <QString>

namespace pax {

// What an ordered settings list reads of the list box that edits it: the rows and the text of
// their cells (column 0 is the first column).
class ListBox {
public:
    virtual ~ListBox() = default;
    virtual qsizetype rowCount() const = 0;
    virtual QString cellText(qsizetype row, int column) const = 0;
};

} // namespace pax
