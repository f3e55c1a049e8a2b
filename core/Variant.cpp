/*
 * Converts a Variant's value from one kind to another. Where no conversion exists the result is a
 * default, not a failure: empty text, 0, false, black or null. Integers are made by way of
 * toNumber, which for text relies on leadingNumber, and are then clamped to 32 bits.
 */
#include "core/Variant.h"

#include <cmath>

namespace pax {

namespace {

// The application framework we replace read the leading number of a text and ignores what follows
// it.
double leadingNumber(const QString& text) {
    const QString trimmed = text.trimmed();
    qsizetype end = 0;
    if (end < trimmed.size() && (trimmed[end] == u'-' || trimmed[end] == u'+')) {
        ++end;
    }
    bool seenDot = false;
    // Takes digits and at most one dot after the optional sign: "-12.5.3kg" stops at the second
    // dot and gives -12.5. Exponents are not read, so "1e3" gives 1.
    while (end < trimmed.size() && (trimmed[end].isDigit() || (trimmed[end] == u'.' && !seenDot))) {
        seenDot = seenDot || trimmed[end] == u'.';
        ++end;
    }
    bool ok = false;
    const double value = trimmed.left(end).toDouble(&ok);
    // A lone sign, a lone dot or an empty text does not parse and counts as 0.
    return ok ? value : 0.0;
}

// Casting a double that does not fit the integer type is undefined, so NaN and values beyond the
// limits are handled before the cast. The cast drops the fraction: 3.9 gives 3 and -3.9 gives -3.
qint32 clampToInteger(double value) {
    if (std::isnan(value)) {
        return 0;
    }
    if (value >= 2147483647.0) {
        return 2147483647;
    }
    if (value <= -2147483648.0) {
        return -2147483647 - 1;
    }
    return static_cast<qint32>(value);
}

} // namespace

// A null pointer leaves the value nil, so building from one does not give the Object kind.
Variant::Variant(ObjectRef object) {
    if (object) {
        m_value = std::move(object);
    }
}

QString Variant::toText() const {
    switch (kind()) {
    case Kind::Text:
        return std::get<QString>(m_value);
    case Kind::Integer:
        return QString::number(std::get<qint32>(m_value));
    case Kind::Number:
        // Fifteen significant digits hide binary rounding noise: the sum of 0.1 and 0.2 is written
        // as 0.3.
        return QString::number(std::get<double>(m_value), 'g', 15);
    case Kind::Boolean:
        return std::get<bool>(m_value) ? QStringLiteral("True") : QStringLiteral("False");
    case Kind::Color: {
        const Color c = std::get<Color>(m_value);
        // Red takes the highest of the three bytes: 255, 128, 0 gives "&h00FF8000". Padding to six
        // digits keeps the leading zeros, so black is "&h00000000".
        const int rgb = (c.red << 16) | (c.green << 8) | c.blue;
        return QStringLiteral("&h00") + QString::number(rgb, 16).toUpper().rightJustified(6, u'0');
    }
    case Kind::Nil:
    case Kind::Object:
        break;
    }
    return QString();
}

double Variant::toNumber() const {
    switch (kind()) {
    case Kind::Text:
        return leadingNumber(std::get<QString>(m_value));
    case Kind::Integer:
        return std::get<qint32>(m_value);
    case Kind::Number:
        return std::get<double>(m_value);
    case Kind::Boolean:
        return std::get<bool>(m_value) ? 1.0 : 0.0;
    default:
        return 0.0;
    }
}

qint32 Variant::toInteger() const {
    if (kind() == Kind::Integer) {
        return std::get<qint32>(m_value);
    }
    return clampToInteger(toNumber());
}

bool Variant::toBoolean() const {
    switch (kind()) {
    case Kind::Boolean:
        return std::get<bool>(m_value);
    case Kind::Text:
        // The word alone counts, in either letter case: the text "1" is false here, although the
        // integer 1 is true.
        return std::get<QString>(m_value).compare(QStringLiteral("true"), Qt::CaseInsensitive) == 0;
    case Kind::Integer:
    case Kind::Number:
        return toNumber() != 0.0;
    default:
        return false;
    }
}

Color Variant::toColor() const {
    return kind() == Kind::Color ? std::get<Color>(m_value) : Color{};
}

ObjectRef Variant::toObject() const {
    return kind() == Kind::Object ? std::get<ObjectRef>(m_value) : nullptr;
}

} // namespace pax
