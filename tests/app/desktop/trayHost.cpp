/*
 * Plays the panel's side of a tray over D-Bus. Programs call the exported slot to register, and
 * their bus names collect in a list; the test passes such a name to the methods that read the
 * icon's properties, activate it, fetch its menu or click an entry. The menu's object path is read
 * from the icon anew for each menu call, and the layout received becomes a tree of entries whose
 * ids serve for clicks. serve() must succeed before programs can register.
 */
#include "tests/app/desktop/trayHost.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDateTime>

namespace pax::testing {

namespace {

const QString kWatcher = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString kItemPath = QStringLiteral("/StatusNotifierItem");
const QString kItemInterface = QStringLiteral("org.kde.StatusNotifierItem");
const QString kMenuInterface = QStringLiteral("com.canonical.dbusmenu");
constexpr int kCallMs = 20000;

// (ia{sv}av): the entry's id, its properties and its children, each a variant of the same.
trayMenuEntry readEntry(const QDBusArgument& argument) {
    trayMenuEntry entry;
    // Extraction moves a cursor through the argument, so the reads must follow the order of the
    // signature.
    argument.beginStructure();
    argument >> entry.id >> entry.properties;
    argument.beginArray();
    while (!argument.atEnd()) {
        QDBusVariant child;
        argument >> child;
        // A child's variant holds a still packed structure as its own QDBusArgument, which the
        // recursion unpacks.
        entry.children << readEntry(child.variant().value<QDBusArgument>());
    }
    argument.endArray();
    argument.endStructure();
    return entry;
}

} // namespace

QString trayMenuEntry::label() const {
    if (properties.value(QStringLiteral("type")).toString() == QLatin1String("separator")) {
        return QStringLiteral("-");
    }
    // In this protocol's labels an underscore marks the access key: "_Quit" reads "Quit".
    return properties.value(QStringLiteral("label")).toString().remove(u'_');
}

QStringList trayMenuEntry::outline() const {
    QStringList rows;
    for (const trayMenuEntry& child : children) {
        QString row = child.label();
        if (!child.children.isEmpty()) {
            row += QStringLiteral(" [") + child.outline().join(u'|') + u']';
        }
        rows << row;
    }
    return rows;
}

// The entry itself is not compared, just those below it. The pointer refers into this tree and
// dies with it.
const trayMenuEntry* trayMenuEntry::find(const QString& wanted) const {
    for (const trayMenuEntry& child : children) {
        if (child.label() == wanted) {
            return &child;
        }
        if (const trayMenuEntry* deeper = child.find(wanted)) {
            return deeper;
        }
    }
    return nullptr;
}

// The object's address keeps the names of live hosts apart, as connectToBus returns the existing
// connection for a name in use. m_connectionName is declared before m_bus, which needs it.
trayHost::trayHost(const QString& busAddress)
    : m_connectionName(QStringLiteral("tray host %1").arg(quintptr(this))),
      m_bus(QDBusConnection::connectToBus(busAddress, m_connectionName)) {}

trayHost::~trayHost() {
    m_bus.unregisterObject(QStringLiteral("/StatusNotifierWatcher"));
    m_bus.unregisterService(kWatcher);
    QDBusConnection::disconnectFromBus(m_connectionName);
}

bool trayHost::serve() {
    // The object is exported before the name is claimed, so a program that sees the name can call
    // the watcher at once.
    return m_bus.isConnected() &&
           m_bus.registerObject(QStringLiteral("/StatusNotifierWatcher"), this,
                                QDBusConnection::ExportAllSlots |
                                    QDBusConnection::ExportAllSignals |
                                    QDBusConnection::ExportAllProperties) &&
           m_bus.registerService(kWatcher);
}

void trayHost::RegisterStatusNotifierItem(const QString& service) {
    // A repeated registration adds no second entry and sends no second signal.
    if (!m_items.contains(service)) {
        m_items << service;
        Q_EMIT StatusNotifierItemRegistered(service);
    }
}

void trayHost::RegisterStatusNotifierHost(const QString&) {}

QVariant trayHost::itemProperty(const QString& service, const QString& name) const {
    QDBusMessage get = QDBusMessage::createMethodCall(
        service, kItemPath, QStringLiteral("org.freedesktop.DBus.Properties"),
        QStringLiteral("Get"));
    get << kItemInterface << name;
    // BlockWithGui keeps the event loop running during the wait, so programs' calls to the watcher
    // are still served.
    const QDBusMessage reply = m_bus.call(get, QDBus::BlockWithGui, kCallMs);
    // Get wraps the value in a variant, removed here; a failure gives an invalid QVariant, which
    // menuPath() turns into an empty path.
    return reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()
               ? reply.arguments().constFirst().value<QDBusVariant>().variant()
               : QVariant();
}

bool trayHost::activate(const QString& service) const {
    QDBusMessage call = QDBusMessage::createMethodCall(service, kItemPath, kItemInterface,
                                                       QStringLiteral("Activate"));
    call << 0 << 0;
    return m_bus.call(call, QDBus::BlockWithGui, kCallMs).type() == QDBusMessage::ReplyMessage;
}

QString trayHost::menuPath(const QString& service) const {
    return itemProperty(service, QStringLiteral("Menu")).value<QDBusObjectPath>().path();
}

trayMenuEntry trayHost::menu(const QString& service) const {
    const QString path = menuPath(service);
    if (path.isEmpty()) {
        return {};
    }
    QDBusMessage call =
        QDBusMessage::createMethodCall(service, path, kMenuInterface, QStringLiteral("GetLayout"));
    // From the root entry 0, to full depth (-1), with all properties (an empty list).
    call << 0 << -1 << QStringList();
    const QDBusMessage reply = m_bus.call(call, QDBus::BlockWithGui, kCallMs);
    // The reply holds the layout's revision and then the layout, argument 1.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() < 2) {
        return {};
    }
    return readEntry(reply.arguments().at(1).value<QDBusArgument>());
}

bool trayHost::click(const QString& service, int entry) const {
    QDBusMessage call = QDBusMessage::createMethodCall(service, menuPath(service), kMenuInterface,
                                                       QStringLiteral("Event"));
    // The types must match the signature isvu, hence the wrapped variant and the unsigned time
    // stamp.
    call << entry << QStringLiteral("clicked") << QVariant::fromValue(QDBusVariant(0))
         << uint(QDateTime::currentSecsSinceEpoch());
    return m_bus.call(call, QDBus::BlockWithGui, kCallMs).type() == QDBusMessage::ReplyMessage;
}

} // namespace pax::testing
