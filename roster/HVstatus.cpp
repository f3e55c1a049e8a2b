/*
 * Converts a status choice to and from one typed line of text; a revived record starts as the
 * black choice made by the factory creator.
 */
#include "roster/HVstatus.h"

#include "core/SerializableStuff.h"
#include "core/reportFailures.h"
#include "core/typedLineReader.h"
#include "settings/myFactory.h"

namespace pax {

void HVstatus::registerCreator(myFactory& factory) {
    factory.setCreator(QStringLiteral("status"), [] { return std::make_shared<HVstatus>(); });
}

QString HVstatus::serialize() const {
    return reportFailures(QStringLiteral("HVstatus:serialize"), QString(),
                          [&] { return SerializableStuff::serializeToString(theColor); });
}

bool HVstatus::unserialize(const QString& text) {
    reportFailures(QStringLiteral("HVstatus:unserialize"), [&] {
        typedLineReader lines(text);
        Variant value;
        // The kind is tested before the conversion, so a first line holding another type does not
        // overwrite the colour.
        if (lines.next(value) && value.kind() == Variant::Kind::Color) {
            theColor = value.toColor();
        }
    });
    return true;
}

} // namespace pax
