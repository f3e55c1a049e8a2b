#pragma once

#include <QString>

namespace pax::subnetStuff {

// The subnet test every node applies, on address texts: the mask's text before its first "0"
// character, divided by four, gives how many leading dotted groups must agree (255.255.255.0: 3,
// 255.255.240.0: 2; a mask without "0", such as 255.255.255.128: none, so everything agrees).
// The first run of that many "digits." groups found in searched must begin compared.
bool leadingGroupsAgree(const QString& mask, const QString& searched, const QString& compared);

} // namespace pax::subnetStuff
