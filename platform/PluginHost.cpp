/*
 * Loads a plug-in library, hands its entry point a PaxHost and stores the classes registered
 * through the callback in it. The calls nest: runEntry calls the plug-in, which calls
 * registerClass, which finds the host again through context and goes on to addClass. The C
 * interface lets addClass return only a code, so it leaves its reason in m_registrationError for
 * runEntry to report.
 */
#include "platform/PluginHost.h"

#include "platform/PluginObjects.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>

namespace pax {

namespace {

void setError(QString* error, const QString& text) {
    if (error != nullptr) {
        *error = text;
    }
}

} // namespace

bool PluginHost::loadPlugin(const QString& folder, const QString& name, QString* error) {
    const QString path = QDir(folder).absoluteFilePath(QStringLiteral("lib%1.so").arg(name));
    if (!QFileInfo::exists(path)) {
        setError(error, QStringLiteral("no plug-in at %1").arg(path));
        return false;
    }
    QLibrary library(path); // destroying a QLibrary does not unload it
    // resolve loads the library if needed, so null stands for a failed load as well as a missing
    // symbol; errorString tells which.
    const auto entry = reinterpret_cast<PaxPluginEntry>(library.resolve(PAX_PLUGIN_ENTRY_NAME));
    if (entry == nullptr) {
        setError(error, library.errorString());
        return false;
    }
    return runEntry(entry, error);
}

bool PluginHost::loadBesideProgram(const QString& name, QString* error) {
    return loadPlugin(QCoreApplication::applicationDirPath(), name, error);
}

bool PluginHost::runEntry(PaxPluginEntry entry, QString* error) {
    const PaxHost host = {PAX_PLUGIN_INTERFACE_VERSION, sizeof(PaxHost), pluginObjects::services(),
                          this, &PluginHost::registerClass};
    // Cleared so that a failure without a registration error does not report the reason of an
    // earlier run.
    m_registrationError.clear();
    const int32_t result = entry(&host);
    if (result != PAX_OK) {
        setError(error, m_registrationError.isEmpty()
                            ? QStringLiteral("plug-in refused to start (%1)").arg(result)
                            : m_registrationError);
        return false;
    }
    return true;
}

std::shared_ptr<const PluginClass> PluginHost::findClass(const QString& name) const {
    return m_classes.value(name);
}

int32_t PluginHost::registerClass(void* context, const PaxClassDefinition* definition) {
    if (context == nullptr || definition == nullptr) {
        return PAX_ERROR_DEFINITION;
    }
    return static_cast<PluginHost*>(context)->addClass(*definition);
}

int32_t PluginHost::addClass(const PaxClassDefinition& definition) {
    // The host provides 0x00010000, so a plug-in built with 0x00010001 has the same major, 1, but
    // needs minor 1 where 0 is offered, and is refused.
    if (!paxPluginVersionAccepts(PAX_PLUGIN_INTERFACE_VERSION, definition.interfaceVersion)) {
        m_registrationError = QStringLiteral("plug-in interface version %1 is not supported")
                                  .arg(definition.interfaceVersion, 0, 16);
        return PAX_ERROR_VERSION;
    }
    std::shared_ptr<PluginClass> cls =
        PluginClass::fromDefinition(definition, &m_registrationError);
    if (!cls) {
        return PAX_ERROR_DEFINITION;
    }
    if (m_classes.contains(cls->name())) {
        m_registrationError = QStringLiteral("class %1 registered twice").arg(cls->name());
        return PAX_ERROR_DEFINITION;
    }
    m_classes.insert(cls->name(), cls);
    return PAX_OK;
}

} // namespace pax
