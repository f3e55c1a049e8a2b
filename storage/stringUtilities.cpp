/*
 * Formats numbers as whole-number text; halves round away from zero, so 2.5 gives "3", and
 * infinities and NaN give "0".
 */
#include "storage/stringUtilities.h"

#include <cmath>

namespace pax::stringUtilities {

QString integerToString(qint32 value) {
    return QString::number(value);
}

QString doubleToString(double value) {
    if (!std::isfinite(value)) {
        return QStringLiteral("0");
    }
    return QString::number(std::round(value), 'f', 0);
}

} // namespace pax::stringUtilities
