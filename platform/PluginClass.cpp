/*
 * Turns a plug-in's C class definition into a PluginClass with its own copies of the texts and
 * tables, and answers lookups by exact text. fromDefinition checks the overall shape first,
 * because the readers then walk the method and property arrays without testing them for null, and
 * it drops the half-filled class when a reader fails. The function pointers are kept as they are,
 * so the plug-in's library has to stay loaded.
 */
#include "platform/PluginClass.h"

#include <QRegularExpression>

namespace pax {

namespace {

bool readMethods(const PaxClassDefinition& d, QList<PluginMethod>* methods, QString* error) {
    for (quint32 i = 0; i < d.methodCount; ++i) {
        PluginMethod method;
        // A null signature turns into an empty text, which parseSignature refuses like any other
        // unreadable one.
        const QString text = QString::fromUtf8(d.methods[i].signature);
        if (d.methods[i].function == nullptr || !PluginClass::parseSignature(text, &method)) {
            *error = QStringLiteral("unusable method \"%1\"").arg(text);
            return false;
        }
        for (const PluginMethod& known : *methods) {
            if (known.signature == text) {
                *error = QStringLiteral("method \"%1\" twice").arg(text);
                return false;
            }
        }
        method.function = d.methods[i].function;
        methods->append(method);
    }
    return true;
}

bool readProperties(const PaxClassDefinition& d, QList<PluginProperty>* properties,
                    QString* error) {
    for (quint32 i = 0; i < d.propertyCount; ++i) {
        const PaxPropertyDefinition& p = d.properties[i];
        PluginProperty property{QString::fromUtf8(p.name),
                                PluginValue::kindNamed(QString::fromUtf8(p.type)), p.getter};
        if (property.name.isEmpty() || property.type == PluginValue::Kind::None ||
            p.getter == nullptr) {
            *error = QStringLiteral("unusable property \"%1\"").arg(property.name);
            return false;
        }
        properties->append(property);
    }
    return true;
}

bool usableShape(const PaxClassDefinition& d, QString* error) {
    const quint32 alignment = d.instanceAlignment;
    // The aligned allocation in PluginInstance needs a power of two: 8 & 7 is 0 and passes, 12 &
    // 11 is 8 and is refused. A null array is accepted when its count is 0.
    if (d.name == nullptr || *d.name == '\0' || d.construct == nullptr || d.destruct == nullptr ||
        alignment == 0 || (alignment & (alignment - 1)) != 0 ||
        (d.methodCount > 0 && d.methods == nullptr) ||
        (d.propertyCount > 0 && d.properties == nullptr)) {
        *error = QStringLiteral("incomplete class definition");
        return false;
    }
    return true;
}

} // namespace

std::shared_ptr<PluginClass> PluginClass::fromDefinition(const PaxClassDefinition& d,
                                                         QString* error) {
    if (!usableShape(d, error)) {
        return nullptr;
    }
    auto cls = std::make_shared<PluginClass>();
    cls->m_name = QString::fromUtf8(d.name);
    cls->m_interfaces = d.interfaces ? QString::fromUtf8(d.interfaces) : QString();
    cls->m_instanceSize = d.instanceSize;
    cls->m_instanceAlignment = d.instanceAlignment;
    cls->m_construct = d.construct;
    cls->m_destruct = d.destruct;
    if (!readMethods(d, &cls->m_methods, error) || !readProperties(d, &cls->m_properties, error)) {
        return nullptr;
    }
    return cls;
}

QStringList PluginClass::signatures() const {
    QStringList texts;
    for (const PluginMethod& method : m_methods) {
        texts.append(method.signature);
    }
    return texts;
}

// The pointer leads into m_methods and stays good only while the class lives.
const PluginMethod* PluginClass::method(const QString& signature) const {
    for (const PluginMethod& method : m_methods) {
        if (method.signature == signature) {
            return &method;
        }
    }
    return nullptr;
}

const PluginProperty* PluginClass::property(const QString& name) const {
    for (const PluginProperty& property : m_properties) {
        if (property.name == name) {
            return &property;
        }
    }
    return nullptr;
}

// On false, *method may be half filled, so a caller has to drop it.
bool PluginClass::parseSignature(const QString& text, PluginMethod* method) {
    // "Encode(count as Integer) as String" gives the captures "Encode", "count as Integer" and
    // "String".
    static const QRegularExpression whole(
        QStringLiteral("^([A-Za-z_]\\w*)\\(([^()]*)\\)(?: as ([A-Za-z]+))?$"));
    static const QRegularExpression parameter(QStringLiteral("^[A-Za-z_]\\w* as ([A-Za-z]+)$"));
    const auto match = whole.match(text);
    if (!match.hasMatch()) {
        return false;
    }
    method->signature = text;
    method->name = match.captured(1);
    method->parameters.clear();
    method->result = PluginValue::Kind::None;
    // None in an accepted method means the text had no result part; a type name that maps to None
    // is refused.
    if (match.hasCaptured(3)) {
        method->result = PluginValue::kindNamed(match.captured(3));
        if (method->result == PluginValue::Kind::None) {
            return false;
        }
    }
    const QString list = match.captured(2);
    // Splitting an empty text would give one empty part and refuse "Name()", so an empty list is
    // handled apart. Parts are not trimmed: "a as Integer,b as String" is read, but a space after
    // the comma is refused.
    for (const QString& part : list.isEmpty() ? QStringList() : list.split(QLatin1Char(','))) {
        const auto p = parameter.match(part);
        const PluginValue::Kind kind =
            p.hasMatch() ? PluginValue::kindNamed(p.captured(1)) : PluginValue::Kind::None;
        if (kind == PluginValue::Kind::None) {
            return false;
        }
        method->parameters.append(kind);
    }
    return true;
}

} // namespace pax
