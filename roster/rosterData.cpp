/*
 * Writes, compares and advances the text dates that decide which roster change is the later one.
 */
#include "roster/rosterData.h"

#include <limits>

namespace pax {

QString rosterDateText(qint64 utcSeconds) {
    if (utcSeconds <= 0) {
        return QString(); // the date format writes no digit for zero, and no sign
    }
    return QString::number(utcSeconds);
}

bool isLaterRosterDate(const QString& candidate, const QString& current) {
    return QString::compare(candidate, current, Qt::CaseInsensitive) > 0;
}

QString nextRosterDate(qint64 utcSeconds, const QString& last) {
    bool readable = false;
    const qint64 lastSeconds = last.toLongLong(&readable);
    // With last "200" and now 100 the result is "201"; an empty or unreadable last gives now. The
    // upper bound keeps lastSeconds + 1 from overflowing.
    if (readable && lastSeconds >= utcSeconds && lastSeconds < std::numeric_limits<qint64>::max()) {
        return rosterDateText(lastSeconds + 1);
    }
    return rosterDateText(utcSeconds);
}

} // namespace pax
