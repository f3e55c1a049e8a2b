/*
 * Parses dotted IPv4 text into a 32-bit number, so that two addresses can be compared under a
 * mask.
 */
#include "node/subnetStuff.h"

#include <QStringList>

#include <algorithm>

namespace pax::subnetStuff {

std::optional<quint32> dottedIPv4(const QString& text) {
    const QStringList groups = text.split(u'.');
    if (groups.size() != 4) {
        return std::nullopt;
    }
    quint32 address = 0;
    for (const QString& group : groups) {
        if (group.isEmpty() || group.size() > 3 ||
            !std::all_of(group.begin(), group.end(), [](QChar c) { return c.isDigit(); })) {
            return std::nullopt;
        }
        const uint value = group.toUInt();
        if (value > 255) {
            return std::nullopt;
        }
        // The first group ends up highest: groups 1, 2, 3, 4 give 0x01020304.
        address = (address << 8) | value;
    }
    return address;
}

bool sameSubnet(const QHostAddress& mask, const QString& first, const QString& second) {
    bool isIPv4 = false;
    const quint32 bits = mask.toIPv4Address(&isIPv4);
    const auto a = dottedIPv4(first);
    const auto b = dottedIPv4(second);
    // Where the mask's last group is 128, last groups 5 and 77 both reduce to 0, but 200 reduces
    // to 128.
    return isIPv4 && a && b && (*a & bits) == (*b & bits);
}

} // namespace pax::subnetStuff
