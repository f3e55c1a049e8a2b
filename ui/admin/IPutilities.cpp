/*
 * Checks a port number, a dotted address and an address range given as text, and words the caution
 * for a refusal. Numbers found by the patterns go through decimalValue before they are compared
 * with a bound. The range check differs from the other two: it hands results back through
 * references and returns false without an alert when the address lacks the form.
 */
#include "ui/admin/IPutilities.h"

#include "controls/SystemAlerts.h"
#include "core/RegExStuff.h"
#include "core/Variant.h"
#include "core/reportFailures.h"

namespace pax::IPutilities {

namespace {

const QString kAddressPattern = QStringLiteral("([0-9]+)\\.([0-9]+)\\.([0-9]+)\\.([0-9]+)");
const QString kRangePattern = QStringLiteral("([0-9]+\\.[0-9]+\\.[0-9]+\\.)([0-9]+)");

void caution(const alertFunction& show, const QString& message, const QString& explanation) {
    if (show) {
        show(SystemAlerts::kCaution, message, explanation);
    } else {
        SystemAlerts::SystemAlert(SystemAlerts::kCaution, message, explanation);
    }
}

bool allBelow256(const RegExStuff::RegExMatch& match) {
    for (qsizetype group = 1; group <= 4; ++group) {
        if (decimalValue(match.group(group).text) >= 256) {
            return false;
        }
    }
    return true;
}

} // namespace

qint32 decimalValue(const QString& digits) {
    return Variant(digits).toInteger();
}

bool IPutilsValidatePort(qint32 port, bool alert, const alertFunction& show) {
    return reportFailures(QStringLiteral("IPutilsValidatePort"), false, [&] {
        if (port >= 1024 && port <= 65535) {
            return true;
        }
        if (alert) {
            caution(show, QStringLiteral("Invalid Port Number"),
                    QStringLiteral("The port number must be between 1024 and 65535, inclusive."));
        }
        return false;
    });
}

bool IPutilsValidateIPAddress(const QString& address, bool alert, const alertFunction& show) {
    return reportFailures(QStringLiteral("IPutilsValidateIPaddress"), false, [&] {
        const auto match = RegExStuff::REsearch(address, kAddressPattern);
        if (match && allBelow256(*match)) {
            return true;
        }
        if (alert) {
            caution(show, QStringLiteral("Invalid IP address"),
                    QStringLiteral("IP addresses consist of four numbers separated by dots, "
                                   "e.g. 192.168.1.1"));
        }
        return false;
    });
}

bool IPutilsValidateIPrange(const QString& address, const QString& rangeEnd, bool alert,
                            QString& prefix, qint32& start, const alertFunction& show) {
    const auto match = RegExStuff::REsearch(address, kRangePattern);
    if (!match) {
        return false;
    }
    prefix = match->group(1).text;
    start = decimalValue(match->group(2).text);
    if (rangeEnd.isEmpty()) {
        return true;
    }
    const qint32 end = decimalValue(rangeEnd);
    if (end > 255 || end < 0) {
        if (alert) {
            caution(show, QStringLiteral("The IP range number must be between 0 and 255"),
                    QString());
        }
        return false;
    }
    // An end equal to the start passes: 10 to 10 is a range of one address.
    if (end < start) {
        if (alert) {
            caution(show, QStringLiteral("The end of the IP range is below its start"),
                    QStringLiteral("The last number of the range must be at least the last "
                                   "number of the address."));
        }
        return false;
    }
    return true;
}

} // namespace pax::IPutilities
