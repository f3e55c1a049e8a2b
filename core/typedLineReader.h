#pragma once

#include "core/Variant.h"

#include <QString>
#include <QStringView>

namespace pax {

// Reads a record's typed lines front to back, one field at a time. The text must outlive the
// reader. A field whose line is missing is left as it was; a line that cannot be read gives the
// field its type's empty value.
class typedLineReader {
public:
    explicit typedLineReader(QStringView text) : m_rest(text) {}

    // False, and value untouched, when no complete line is left.
    bool next(Variant& value);

    bool read(bool& field);
    bool read(qint32& field);
    bool read(QString& field);

private:
    QStringView m_rest;
};

} // namespace pax
