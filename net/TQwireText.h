#pragma once

#include <QByteArray>

namespace pax::TQwireText {

// A block's length prefix at from: one to ten decimal digits and ".".
enum class Prefix { Incomplete, Complete, Malformed };

// Complete: length is the value and prefixLength the bytes of the digits and the ".".
// Incomplete: only digits so far, at most ten. Malformed: any other byte before the ".", no digit
// before it, or more than ten digits.
Prefix readBlockPrefix(const QByteArray& bytes, qsizetype from, qsizetype& length,
                       qsizetype& prefixLength);

} // namespace pax::TQwireText
