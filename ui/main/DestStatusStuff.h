#pragma once

#include <QDateTime>
#include <QString>

namespace pax {

class TQdestination;

namespace DestStatusStuff {

// The whole UTC seconds that a "+d" text begins with; 0 when it begins with no digit.
qint64 lastUpdatedSeconds(const QString& dateText);
// The user's last change ("+d") in local time: the system's short date, a space, its short time;
// empty when the date is unknown (no digits, or 0).
QString getLastUpdatedDate(const TQdestination& entry);
QString lastUpdatedText(const QString& dateText);
// A local moment as the Date column shows it.
QString momentText(const QDateTime& moment);

} // namespace DestStatusStuff
} // namespace pax
