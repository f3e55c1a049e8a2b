#include "messenger/TQdeliveryRecordParts.h"

namespace pax {

namespace {

const QStringView kSeparator = u"%|%";

bool isDigit(QChar c) {
    return c >= u'0' && c <= u'9'; // ASCII only, as "[0-9]" matches
}

qsizetype digitsFrom(QStringView text, qsizetype start) {
    qsizetype end = start;
    while (end < text.size() && isDigit(text[end])) {
        ++end;
    }
    return end;
}

// The TAB that starts the last "TAB digits TAB digit" in the text, -1 when there is none. The
// later such a run ends, the later it starts, so the first one found from the end is the last.
qsizetype lastFolderTab(QStringView text) {
    for (qsizetype delayTab = text.size() - 2; delayTab > 0; --delayTab) {
        if (text[delayTab] != u'\t' || !isDigit(text[delayTab + 1])) {
            continue;
        }
        qsizetype start = delayTab;
        while (start > 0 && isDigit(text[start - 1])) {
            --start;
        }
        if (start < delayTab && start > 0 && text[start - 1] == u'\t') {
            return start - 1;
        }
        delayTab = start; // no TAB between start and delayTab can begin a run
    }
    return -1;
}

qsizetype lastTabBefore(QStringView text, qsizetype position) {
    return position > 0 ? text.first(position).lastIndexOf(u'\t') : -1;
}

} // namespace

std::optional<TQdeliveryRecordParts> TQdeliveryRecordParts::split(QStringView text) {
    // Each group takes as much as it can, in order: so the folder's TAB is the last one that
    // can start "TAB digits TAB digit", the two TABs before it close the return date and the
    // state table, and the envelope ends at the last separator before the first of them.
    const qsizetype folderTab = lastFolderTab(text);
    const qsizetype deliveryTab = lastTabBefore(text, folderTab);
    const qsizetype stateTab = lastTabBefore(text, deliveryTab);
    if (stateTab < kSeparator.size()) {
        return std::nullopt;
    }
    const qsizetype separator = text.lastIndexOf(kSeparator, stateTab - kSeparator.size());
    if (separator < 0) {
        return std::nullopt;
    }
    const qsizetype delayTab = digitsFrom(text, folderTab + 1);
    const qsizetype returnDateStart = separator + kSeparator.size();
    TQdeliveryRecordParts parts;
    parts.envelope = text.first(separator);
    parts.returnDate = text.sliced(returnDateStart, stateTab - returnDateStart);
    parts.state = text.sliced(stateTab + 1, deliveryTab - stateTab - 1);
    parts.delivery = text.sliced(deliveryTab + 1, folderTab - deliveryTab - 1);
    parts.folderAfterSend = text.sliced(folderTab + 1, delayTab - folderTab - 1);
    parts.delay = text.sliced(delayTab + 1, digitsFrom(text, delayTab + 1) - delayTab - 1);
    return parts;
}

} // namespace pax
