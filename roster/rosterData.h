#pragma once

#include <QString>
#include <QtGlobal>

namespace pax {

// The roster values of a user, texts in the data map of his directory entry. An absent key
// reads as the empty text.
namespace rosterKeys {
inline const QString status = QStringLiteral("+t");   // current status
inline const QString notes = QStringLiteral("+n");    // public note
inline const QString date = QStringLiteral("+d");     // date of the last change of either
inline const QString choices = QStringLiteral("c");   // own status choices, ";"-joined
inline const QString noProxy = QStringLiteral("p");   // who may not set my status, ";"-joined
inline const QString newUsers = QStringLiteral("np"); // "1": later users may set my status
inline const QString viaServer = QStringLiteral("s"); // the server he was last heard of through
inline const QString hidden = QStringLiteral("h");    // "1": hidden in the local roster
} // namespace rosterKeys

// A roster date ("+d"): whole UTC seconds as plain decimal digits, no sign, no leading zeros.
QString rosterDateText(qint64 utcSeconds);
// Whether candidate is strictly later than current. Roster dates compare as texts, never as
// numbers, as every peer compares them: "9" is later than "10", and "" is earlier than any date.
bool isLaterRosterDate(const QString& candidate, const QString& current);
// The date of a change made here at utcSeconds to a user whose last change is dated last: the
// later of now and last + 1 second. Peers take only a later date, so two changes within one
// second, or after a peer's clock ran ahead, both reach them.
QString nextRosterDate(qint64 utcSeconds, const QString& last);

} // namespace pax
