/*
 * Converts a scan range to its one-line text form and back. Both directions depend on the same
 * layout, so a change in serialize needs the matching change in kRangePattern and its group
 * numbers.
 */
#include "settings/IPscanRange.h"

#include "core/RegExStuff.h"
#include "core/reportFailures.h"
#include "core/stringUtilities.h"

namespace pax {

namespace {

// Flags compare without letter case, as everywhere in the system.
const QString kRangePattern =
    QStringLiteral("([0-9]+\\.[0-9]+\\.[0-9]+\\.)([0-9]+)-([0-9]*):([0-9]+):([tTfF])=(.*)");

// Digits beyond the 32-bit range clamp to it; an empty text is 0.
qint32 decimalValue(const QString& digits) {
    return Variant(digits).toInteger();
}

} // namespace

QString IPscanRange::serialize() const {
    return reportFailures(QStringLiteral("serialize"), QString(), [this] {
        using stringUtilities::integerToString;
        return prefix + integerToString(ipstart) + u'-' + integerToString(ipend) + u':' +
               integerToString(port) + u':' + (active ? u't' : u'f') + u'=' + userComment;
    });
}

bool IPscanRange::unserialize(const QString& text) {
    return reportFailures(QStringLiteral("unserialize"), false, [&] {
        const auto match = RegExStuff::REsearch(text, kRangePattern);
        if (!match) {
            return false;
        }
        // The prefix keeps its closing dot, so serialize can put ipstart straight after it.
        prefix = match->group(1).text;
        ipstart = decimalValue(match->group(2).text);
        ipend = decimalValue(match->group(3).text);
        port = decimalValue(match->group(4).text);
        active = match->group(5).text.compare(QStringLiteral("t"), Qt::CaseInsensitive) == 0;
        userComment = match->group(6).text;
        return true;
    });
}

} // namespace pax
