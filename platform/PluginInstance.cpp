/*
 * Owns the raw memory of one plug-in object and calls the plug-in's functions on it. A method call
 * is checked against the declared kinds; then call and get both go through invoke, which turns the
 * arguments into C values, runs the function and takes back the result. Holding the class by
 * shared pointer keeps its alignment and destructor at hand until the object is gone.
 */
#include "platform/PluginInstance.h"

#include "platform/PluginObjects.h"

#include <new>
#include <stdexcept>

namespace pax {

namespace {

PluginValue invoke(void* data, PaxMethod function, PluginValue::Kind resultKind,
                   const QList<PluginValue>& arguments, const QString& what) {
    // Owns the argument objects until invoke ends, so the pointers in pax stay good during the
    // call.
    pluginObjects::ArgumentObjects objects;
    std::vector<PaxValue> pax;
    pax.reserve(arguments.size());
    for (const PluginValue& argument : arguments) {
        pax.push_back(objects.toPax(argument));
    }
    PaxValue result{PAX_VALUE_NONE, 0, 0, nullptr};
    const int32_t status = function(data, pax.data(), static_cast<int32_t>(pax.size()), &result);
    // Taken over before the status is looked at, so an object the plug-in made is freed even when
    // the call failed.
    PluginValue value = pluginObjects::adoptResult(&result, resultKind);
    if (status != PAX_OK) {
        throw std::runtime_error(
            QStringLiteral("%1 failed (%2)").arg(what).arg(status).toStdString());
    }
    return value;
}

} // namespace

PluginInstance::PluginInstance(std::shared_ptr<const PluginClass> cls) : m_class(std::move(cls)) {
    // The destructor has to pass this same alignment to operator delete.
    const auto alignment = static_cast<std::align_val_t>(m_class->instanceAlignment());
    // A class without data, instanceSize 0, still gets one byte.
    m_data = ::operator new(qMax<quint32>(m_class->instanceSize(), 1), alignment);
    m_class->construct(m_data);
}

PluginInstance::~PluginInstance() {
    m_class->destruct(m_data);
    ::operator delete(m_data, static_cast<std::align_val_t>(m_class->instanceAlignment()));
}

PluginValue PluginInstance::call(const PluginMethod& method, const QList<PluginValue>& arguments) {
    bool matches = arguments.size() == method.parameters.size();
    for (qsizetype i = 0; matches && i < arguments.size(); ++i) {
        matches = arguments[i].kind() == method.parameters[i];
    }
    if (!matches) {
        throw std::invalid_argument("arguments do not fit " + method.signature.toStdString());
    }
    return invoke(m_data, method.function, method.result, arguments, method.signature);
}

PluginValue PluginInstance::call(const QString& signature, const QList<PluginValue>& arguments) {
    const PluginMethod* method = m_class->method(signature);
    if (method == nullptr) {
        throw std::out_of_range("no method " + signature.toStdString());
    }
    return call(*method, arguments);
}

PluginValue PluginInstance::get(const QString& name) {
    const PluginProperty* property = m_class->property(name);
    if (property == nullptr) {
        throw std::out_of_range("no property " + name.toStdString());
    }
    return invoke(m_data, property->getter, property->type, {}, name);
}

} // namespace pax
