/*
 * Turns a stored range list into range objects and then into numbered addresses.
 * getIPscanningRanges splits the text and parses the items. scanAddresses walks such a list and
 * has addAddresses collect the active ranges in one dictionary, so the numbering runs on from
 * range to range.
 */
#include "settings/scanRangeStuff.h"

#include "core/listUtilities.h"
#include "settings/IPscanRange.h"

#include <algorithm>

namespace pax::scanRangeStuff {

namespace {

constexpr qint32 kLowestLastNumber = 0;
constexpr qint32 kHighestLastNumber = 255;

void addAddresses(const IPscanRange& range, Dictionary& addresses) {
    // A stored list may come from another user's settings; a range of millions of numbers that
    // are no addresses must not fill the memory.
    const qint32 first = std::max(range.ipstart, kLowestLastNumber);
    // A range from 250 to 300 gives 250 to 255. For 300 to 400, first is 300 and last 255, so the
    // loop does not run.
    const qint32 last = std::min(range.ipend, kHighestLastNumber);
    for (qint32 n = first; n <= last; ++n) {
        const QString address = range.prefix + QString::number(n);
        // The count is the next free number: 1 to 3 followed by 3 to 5 with the same prefix gives
        // positions 0 to 4 without a gap.
        if (!addresses.hasKey(address)) {
            addresses.setValue(address, qint32(addresses.count()));
        }
    }
}

} // namespace

std::shared_ptr<list> getIPscanningRanges(const QString& text) {
    if (text.isEmpty()) {
        return nullptr;
    }
    auto ranges = std::make_shared<list>();
    const list items = listUtilities::splitList(text, kRangeSeparator);
    for (qsizetype i = 0; i < items.len(); ++i) {
        // A new object for each item, so a failed read leaves nothing behind for the next.
        auto range = std::make_shared<IPscanRange>();
        if (range->unserialize(items.get(i).toText())) {
            ranges->append(range);
        }
    }
    return ranges;
}

Dictionary scanAddresses(const list& ranges) {
    Dictionary addresses;
    for (qsizetype i = 0; i < ranges.len(); ++i) {
        const auto range = ranges.get(i).objectAs<IPscanRange>();
        if (range && range->active) {
            addAddresses(*range, addresses);
        }
    }
    return addresses;
}

} // namespace pax::scanRangeStuff
