#pragma once

#include <QHostAddress>
#include <QString>

#include <optional>

namespace pax::subnetStuff {

// A dotted IPv4 address of exactly four decimal groups of 0 to 255; nothing for any other text.
std::optional<quint32> dottedIPv4(const QString& text);

// Whether the two dotted IPv4 addresses agree in every bit the mask sets (255.255.255.128 compares
// 25 bits). False when either address is no dotted IPv4 address or the mask is no IPv4 address.
bool sameSubnet(const QHostAddress& mask, const QString& first, const QString& second);

} // namespace pax::subnetStuff
