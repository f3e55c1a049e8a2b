#pragma once

#include "core/Dictionary.h"
#include "core/list.h"

#include <QString>

#include <memory>

namespace pax::scanRangeStuff {

// The list separator of the stored ranges ("IPscanningRangeList"); nothing escapes it.
inline const QString kRangeSeparator = QStringLiteral(",");

// The IPscanRange objects of a stored range list, in the order of the text; items that do not
// read are dropped. Null for an empty text, an empty list when no item reads.
std::shared_ptr<list> getIPscanningRanges(const QString& text);

// Address text -> position for every address of the active IPscanRange objects of ranges, in
// list order, numbered 0, 1, 2... as first met (an address in two ranges keeps its first
// number). Only the last numbers 0 to 255 are addresses, so a range beyond them is cut to them.
Dictionary scanAddresses(const list& ranges);

} // namespace pax::scanRangeStuff
