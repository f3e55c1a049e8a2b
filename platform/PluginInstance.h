#pragma once

#include "platform/PluginClass.h"

#include <memory>

namespace pax {

// One object of a plug-in class: its data is made and the class's default constructor run on
// creation; the destructor runs when this is destroyed. The class's library stays loaded for
// the life of the process, so an instance may outlive the host that loaded it.
class PluginInstance {
public:
    explicit PluginInstance(std::shared_ptr<const PluginClass> cls);
    ~PluginInstance();
    PluginInstance(const PluginInstance&) = delete;
    PluginInstance& operator=(const PluginInstance&) = delete;

    const PluginClass& pluginClass() const { return *m_class; }

    // Calls a method of the instance's class. Throws std::invalid_argument when the arguments
    // do not fit the signature, std::runtime_error when the plug-in reports a failed call.
    PluginValue call(const PluginMethod& method, const QList<PluginValue>& arguments = {});
    // The same by signature text; std::out_of_range when the class has no such method.
    PluginValue call(const QString& signature, const QList<PluginValue>& arguments = {});
    // A property's value; std::out_of_range when the class has none of that name.
    PluginValue get(const QString& property);

private:
    std::shared_ptr<const PluginClass> m_class;
    void* m_data = nullptr;
};

} // namespace pax
