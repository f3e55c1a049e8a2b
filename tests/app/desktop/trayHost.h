#pragma once

#include <QDBusConnection>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

namespace pax::testing {

// One entry of a tray icon's menu as the menu service exports it, with its submenu's entries.
struct trayMenuEntry {
    int id = 0;
    QVariantMap properties; // "label", "type" ("separator"), "enabled", …
    QList<trayMenuEntry> children;

    QString label() const;
    // The labels, "-" for a separator, a submenu's in brackets: "Status [In|Out]".
    QStringList outline() const;
    // The entry of that label, searched depth first; null when none has it.
    const trayMenuEntry* find(const QString& wanted) const;
};

// A system tray of the test's own: the freedesktop status-notifier watcher, with a host, on a
// session bus. Programs register their icons with it; the test then looks at them and clicks them
// as a panel would, through the icon's and its menu's own services.
class trayHost : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(bool IsStatusNotifierHostRegistered READ isHostRegistered)
    Q_PROPERTY(int ProtocolVersion READ protocolVersion)
    Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ registeredItems)

public:
    // Connects to the bus at address; serve() then offers the watcher there.
    explicit trayHost(const QString& busAddress);
    ~trayHost() override;

    // False when the service could not be registered.
    bool serve();

    bool isHostRegistered() const { return true; }
    int protocolVersion() const { return 0; }
    QStringList registeredItems() const { return m_items; }

    // A property of the icon registered by service (its bus name).
    QVariant itemProperty(const QString& service, const QString& name) const;
    // A click on the icon.
    bool activate(const QString& service) const;
    // The icon's menu, as the panel reads it to show it; empty when it does not answer.
    trayMenuEntry menu(const QString& service) const;
    // A click on the menu's entry.
    bool click(const QString& service, int entry) const;

public Q_SLOTS:
    void RegisterStatusNotifierItem(const QString& service);
    void RegisterStatusNotifierHost(const QString& service);

Q_SIGNALS:
    void StatusNotifierItemRegistered(const QString& service);
    void StatusNotifierItemUnregistered(const QString& service);
    void StatusNotifierHostRegistered();

private:
    QString menuPath(const QString& service) const;

    QString m_connectionName;
    QDBusConnection m_bus;
    QStringList m_items;
};

} // namespace pax::testing
