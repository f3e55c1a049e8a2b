/*
 * Turns the text stored under "+d" into a local date and time for display: the leading digits are
 * read as seconds, converted to a local moment, then formatted with the system's short forms.
 */
#include "ui/main/DestStatusStuff.h"

#include "core/dateUtilities.h"
#include "node/TQdestination.h"

#include <QLocale>

namespace pax::DestStatusStuff {

namespace {

const QString kDateKey = QStringLiteral("+d");
// More digits than this overflow the seconds: such a text reads as no number.
constexpr qsizetype kMostDigits = 18;

} // namespace

qint64 lastUpdatedSeconds(const QString& dateText) {
    qsizetype digits = 0;
    // isDigit() also accepts digits of other scripts, so the test below 128 keeps ASCII ones only:
    // "1700000000 x" gives 1700000000, "x17" gives 0.
    while (digits < dateText.size() && dateText.at(digits).isDigit() &&
           dateText.at(digits).unicode() < 128) {
        ++digits;
    }
    if (digits == 0 || digits > kMostDigits) {
        return 0;
    }
    return dateText.left(digits).toLongLong();
}

QString lastUpdatedText(const QString& dateText) {
    const qint64 seconds = lastUpdatedSeconds(dateText);
    return seconds == 0 ? QString() : momentText(dateUtilities::localMoment(seconds));
}

QString momentText(const QDateTime& moment) {
    return dateUtilities::shortDate(moment) + u' ' +
           QLocale::system().toString(moment.time(), QLocale::ShortFormat);
}

QString getLastUpdatedDate(const TQdestination& entry) {
    return lastUpdatedText(entry.getData(kDateKey));
}

} // namespace pax::DestStatusStuff
