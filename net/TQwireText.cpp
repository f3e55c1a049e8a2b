/*
 * Scans decimal digits up to a dot and sets the outputs only once the prefix is whole, so a caller
 * can retry from the same position when more bytes have arrived.
 */
#include "net/TQwireText.h"

#include "net/TQencryption.h"

namespace pax::TQwireText {

Prefix readBlockPrefix(const QByteArray& bytes, qsizetype from, qsizetype& length,
                       qsizetype& prefixLength) {
    qsizetype value = 0;
    qsizetype at = from;
    for (; at < bytes.size(); ++at) {
        const char c = bytes.at(at);
        if (c == '.') {
            break;
        }
        if (c < '0' || c > '9' || at - from >= TQencryption::maxLengthDigits) {
            return Prefix::Malformed;
        }
        value = value * 10 + (c - '0');
    }
    if (at == bytes.size()) {
        return Prefix::Incomplete;
    }
    if (at == from) {
        return Prefix::Malformed;
    }
    length = value;
    // For "12." with from at 5, at stops at 7 and prefixLength is 3.
    prefixLength = at - from + 1;
    return Prefix::Complete;
}

} // namespace pax::TQwireText
