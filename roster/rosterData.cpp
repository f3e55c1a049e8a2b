#include "roster/rosterData.h"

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

} // namespace pax
