#pragma once

#include "platform/PaxPluginInterface.h"
#include "platform/PluginClass.h"

#include <QHash>
#include <QString>

#include <memory>

namespace pax {

// Loads plug-ins (pluginInterface.md) and keeps the classes they register, by name. A loaded
// library is never unloaded, so classes and instances may outlive the host.
class PluginHost {
public:
    // Loads lib<name>.so from `folder` (never from the library search path) and runs its
    // entry point. False, with the reason in *error, when the file, its entry point or its
    // interface version does not do, or its entry point fails.
    bool loadPlugin(const QString& folder, const QString& name, QString* error = nullptr);
    // The same from the folder that holds the running program.
    bool loadBesideProgram(const QString& name, QString* error = nullptr);
    // Runs an entry point already at hand: the second half of loadPlugin.
    bool runEntry(PaxPluginEntry entry, QString* error = nullptr);

    // Null when no plug-in registered a class of that exact name.
    std::shared_ptr<const PluginClass> findClass(const QString& name) const;

private:
    static int32_t registerClass(void* context, const PaxClassDefinition* definition);
    int32_t addClass(const PaxClassDefinition& definition);

    QHash<QString, std::shared_ptr<const PluginClass>> m_classes;
    QString m_registrationError;
};

} // namespace pax
