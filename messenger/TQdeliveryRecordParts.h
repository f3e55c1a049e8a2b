#pragma once

#include <QStringView>

#include <optional>

namespace pax {

// The six parts of a delivery record's text: the envelope record, "%|%", then the return date,
// state table, delivery table, after-send folder and delay, separated by TABs. The views point
// into the text given to split, which must outlive them.
struct TQdeliveryRecordParts {
    QStringView envelope;
    QStringView returnDate;
    QStringView state;
    QStringView delivery;
    QStringView folderAfterSend; // one or more ASCII digits
    QStringView delay;           // one or more ASCII digits

    // Splits as the search "(.*)%\|%(.*)\t(.*)\t(.*)\t([0-9]+)\t([0-9]+)" would, the dot matching
    // line ends and every group taking as much as it can (text after the delay's digits is
    // ignored), but in one pass over the text: nothing when that search finds no match.
    static std::optional<TQdeliveryRecordParts> split(QStringView text);
};

} // namespace pax
