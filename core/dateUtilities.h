#pragma once

#include "core/Clock.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace pax::dateUtilities {

// A moment given as whole UTC seconds since the Unix epoch, in local time.
QDateTime localMoment(qint64 utcSeconds);

// The user's system formats (QLocale::system()); the long time carries seconds.
QString shortDate(const QDateTime& moment);
QString longDate(const QDateTime& moment);
QString longTime(const QDateTime& moment);

// "date time" for logs: the short date (or the long one with longForm), a space, the long time.
// seconds are UTC seconds since the Unix epoch; 0 (or a value that is not finite) means the
// clock's now.
QString dateToString(double seconds, bool longForm, const Clock& clock = SystemClock::instance());

// Whole UTC seconds from a date as peers write it: decimal digits only (leading zeros allowed), no
// sign, no space; nothing for the empty text or any other. A value too large for the count reads
// as the largest one.
std::optional<qint64> secondsFromDigits(const QString& text);

} // namespace pax::dateUtilities
