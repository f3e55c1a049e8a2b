/*
 * Each typed read pulls one line through next(), converts its Variant and stores the result, so
 * calls must follow the order of the lines.
 */
#include "core/typedLineReader.h"

#include "core/SerializableStuff.h"

namespace pax {

namespace {

template <class T, class Convert>
bool readInto(typedLineReader& reader, T& field, Convert convert) {
    Variant value;
    if (!reader.next(value)) {
        return false;
    }
    field = convert(value);
    return true;
}

} // namespace

bool typedLineReader::next(Variant& value) {
    // Parsing into a local keeps value unchanged when no line is found.
    Variant read;
    const qsizetype lineLength = SerializableStuff::readTypedLine(m_rest, read);
    if (lineLength == 0) {
        return false;
    }
    // Advances only past a complete line, so after one false later reads fail too.
    m_rest = m_rest.sliced(lineLength);
    value = read;
    return true;
}

bool typedLineReader::read(bool& field) {
    return readInto(*this, field, [](const Variant& v) { return v.toBoolean(); });
}

bool typedLineReader::read(qint32& field) {
    return readInto(*this, field, [](const Variant& v) { return v.toInteger(); });
}

bool typedLineReader::read(QString& field) {
    return readInto(*this, field, [](const Variant& v) { return v.toText(); });
}

} // namespace pax
