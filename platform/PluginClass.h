#pragma once

#include "platform/PaxPluginInterface.h"
#include "platform/PluginValue.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

namespace pax {

// A method bound by its signature text, with the kinds the text declares.
struct PluginMethod {
    QString signature;
    QString name;
    QList<PluginValue::Kind> parameters;
    PluginValue::Kind result = PluginValue::Kind::None;
    PaxMethod function = nullptr;
};

struct PluginProperty {
    QString name;
    PluginValue::Kind type = PluginValue::Kind::None;
    PaxMethod getter = nullptr;
};

// A class a plug-in registered, copied out of its definition.
class PluginClass {
public:
    // Null, with the reason in *error, for a definition with a signature or type text that
    // cannot be read, a missing function, or two members under one text.
    static std::shared_ptr<PluginClass> fromDefinition(const PaxClassDefinition& definition,
                                                       QString* error);

    QString name() const { return m_name; }
    QString interfaces() const { return m_interfaces; }
    QStringList signatures() const;
    // Exact texts: a text that differs by one letter finds nothing.
    const PluginMethod* method(const QString& signature) const;
    const PluginProperty* property(const QString& name) const;

    quint32 instanceSize() const { return m_instanceSize; }
    quint32 instanceAlignment() const { return m_instanceAlignment; }
    void construct(void* self) const { m_construct(self); }
    void destruct(void* self) const { m_destruct(self); }

    // The parts of a signature text; false when it is not "Name(p as Type,...) [as Type]".
    static bool parseSignature(const QString& text, PluginMethod* method);

private:
    QString m_name;
    QString m_interfaces;
    quint32 m_instanceSize = 0;
    quint32 m_instanceAlignment = 1;
    void (*m_construct)(void*) = nullptr;
    void (*m_destruct)(void*) = nullptr;
    QList<PluginMethod> m_methods;
    QList<PluginProperty> m_properties;
};

} // namespace pax
