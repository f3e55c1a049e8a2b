#include "core/dateUtilities.h"

#include <QLocale>

#include <algorithm>
#include <cmath>
#include <limits>

namespace pax::dateUtilities {

namespace {
constexpr double kSecondsBound = 1e15; // tens of millions of years either way
} // namespace

QDateTime localMoment(qint64 utcSeconds) {
    return QDateTime::fromSecsSinceEpoch(utcSeconds).toLocalTime();
}

QString shortDate(const QDateTime& moment) {
    return QLocale::system().toString(moment.date(), QLocale::ShortFormat);
}

QString longDate(const QDateTime& moment) {
    return QLocale::system().toString(moment.date(), QLocale::LongFormat);
}

QString longTime(const QDateTime& moment) {
    // Formatted from the whole moment, not its QTime, so the zone shown is the one in force on
    // that date (summer or winter time).
    const QLocale locale = QLocale::system();
    return locale.toString(moment, locale.timeFormat(QLocale::LongFormat));
}

QString dateToString(double seconds, bool longForm, const Clock& clock) {
    const bool now = seconds == 0 || !std::isfinite(seconds);
    // Clamped so that no stored value, however wild, overflows the conversion to whole seconds.
    const double whole = std::clamp(std::floor(seconds), -kSecondsBound, kSecondsBound);
    const QDateTime moment = localMoment(now ? clock.utcSeconds() : qint64(whole));
    const QString date = longForm ? longDate(moment) : shortDate(moment);
    return date + QLatin1Char(' ') + longTime(moment);
}

std::optional<qint64> secondsFromDigits(const QString& text) {
    if (text.isEmpty()) {
        return std::nullopt;
    }
    constexpr qint64 kLargest = std::numeric_limits<qint64>::max();
    qint64 seconds = 0;
    for (const QChar c : text) {
        if (c < u'0' || c > u'9') {
            return std::nullopt;
        }
        const int digit = c.unicode() - u'0';
        seconds = seconds > (kLargest - digit) / 10 ? kLargest : seconds * 10 + digit;
    }
    return seconds;
}

} // namespace pax::dateUtilities
