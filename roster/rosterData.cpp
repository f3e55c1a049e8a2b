#include "roster/rosterData.h"

#include "core/dateUtilities.h"

#include <algorithm>
#include <limits>

namespace pax {

QString rosterDateText(qint64 utcSeconds) {
    if (utcSeconds <= 0) {
        return QString(); // the date format writes no digit for zero, and no sign
    }
    return QString::number(utcSeconds);
}

std::optional<QString> checkedRosterDate(const QString& date, qint64 now) {
    if (date.isEmpty()) {
        return QString();
    }
    const std::optional<qint64> seconds = dateUtilities::secondsFromDigits(date);
    if (!seconds) {
        return std::nullopt;
    }
    return rosterDateText(std::min(*seconds, now + rosterLimits::maxDateLeadSeconds));
}

QString rosterValueRefusal(const QString& key, const QString& value) {
    if (value.contains(QChar(0))) {
        return QStringLiteral("a NUL character");
    }
    const bool isShort = key == rosterKeys::status || key == rosterKeys::newUsers;
    const qsizetype bound = isShort ? rosterLimits::maxStatus : rosterLimits::maxText;
    if (value.size() > bound) {
        return QStringLiteral("more than %1 characters").arg(bound);
    }
    return QString();
}

bool isLaterRosterDate(const QString& candidate, const QString& current) {
    return QString::compare(candidate, current, Qt::CaseInsensitive) > 0;
}

QString nextRosterDate(qint64 utcSeconds, const QString& last) {
    bool readable = false;
    const qint64 lastSeconds = last.toLongLong(&readable);
    if (readable && lastSeconds >= utcSeconds && lastSeconds < std::numeric_limits<qint64>::max()) {
        return rosterDateText(lastSeconds + 1);
    }
    return rosterDateText(utcSeconds);
}

} // namespace pax
