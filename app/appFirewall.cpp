// The start-up's look at the machine's firewall: a warning when peers cannot reach the port.

#include "app/app.h"
#include "controls/SystemAlerts.h"
#include "core/Dictionary.h"
#include "core/Exceptions.h"
#include "core/list.h"
#include "platform/system/plistFile.h"

#include <QFileInfo>

#include <utility>

namespace pax {

namespace {

const Dictionary& asDictionary(const Variant& value) {
    const auto entries = value.objectAs<Dictionary>();
    if (!entries) {
        throw IllegalCastException("not a property-list dictionary");
    }
    return *entries;
}

// Kept alive by the caller's Variant.
const list& asList(const Variant& value) {
    const auto items = value.objectAs<list>();
    if (!items) {
        throw IllegalCastException("not a property-list array");
    }
    return *items;
}

// Whether one enabled service lists port; a port text counts by its leading decimal number, so
// "023142" opens 23142.
bool serviceOpensPort(const Variant& service, qint32 port) {
    const Dictionary& entry = asDictionary(service);
    if (!entry.hasKey(QStringLiteral("enable"))) {
        throw KeyNotFoundException("enable");
    }
    if (entry.value(QStringLiteral("enable")).toInteger() != 1 ||
        !entry.hasKey(QStringLiteral("port"))) {
        return false;
    }
    const Variant portsValue = entry.value(QStringLiteral("port"));
    const list& ports = asList(portsValue);
    for (qsizetype i = 0; i < ports.len(); ++i) {
        if (ports.get(i).toInteger() == port) {
            return true;
        }
    }
    return false;
}

// True when the firewall is on and no enabled service lists port. Throws for a file that is no
// readable property list or holds the settings in an unexpected form.
bool firewallBlocks(const QString& settingsFile, qint32 port) {
    const plistFile settings(settingsFile);
    if (!settings.value(QStringLiteral("state")).toBoolean()) {
        return false;
    }
    const Variant servicesValue = settings.value(QStringLiteral("firewall"));
    const Dictionary& services = asDictionary(servicesValue);
    for (qsizetype i = 0; i < services.count(); ++i) {
        if (serviceOpensPort(services.valueAt(i), port)) {
            return false;
        }
    }
    return true;
}

// The caution's error and explanation, naming port in decimal.
std::pair<QString, QString> firewallCaution(qint32 port) {
    return {QStringLiteral("Your firewall is disabling Paxtell!"),
            QStringLiteral("Please change your Firewall settings by going to the \"Sharing\" panel "
                           "of your System Preferences and adding an entry to allow communication "
                           "on port ") +
                QString::number(port)};
}

} // namespace

void app::checkFirewall(qint32 port) {
    const QString& settingsFile = m_environment.firewallSettingsFile;
    if (settingsFile.isEmpty() || !QFileInfo::exists(settingsFile)) {
        return;
    }
    // Only a warning: settings the check cannot make sense of must never hold up the start-up,
    // and a file it cannot read says nothing about the port, so nothing is shown or logged.
    bool blocked = false;
    try {
        blocked = firewallBlocks(settingsFile, port);
    } catch (const std::exception&) {
        return;
    }
    if (!blocked) {
        return;
    }
    const auto [error, explanation] = firewallCaution(port);
    if (m_environment.showAlert) {
        m_environment.showAlert(SystemAlerts::kCaution, error, explanation);
    } else {
        SystemAlerts::SystemAlert(SystemAlerts::kCaution, error, explanation);
    }
}

} // namespace pax
