/*
 * Opens the network settings with their defaults and turns the stored range text into scan
 * addresses. Opening builds a table with getDefaults, hands it to initialize and then moves an old
 * port, which has to come last because it reads and saves the opened settings. For a scan, the
 * stored text becomes range objects, and scanRangeStuff numbers the addresses of the active ones.
 */
#include "settings/VKnetworking.h"

#include "core/aHash.h"
#include "core/reportFailures.h"
#include "settings/scanRangeStuff.h"

namespace pax {

namespace {

const QString kRangeListKey = QStringLiteral("IPscanningRangeList");
const QString kListenPortKey = QStringLiteral("listenPort");

} // namespace

VKnetworking::VKnetworking(const QString& dataFolder) {
    open(dataFolder);
}

void VKnetworking::open(const QString& dataFolder) {
    aHash defaults;
    // While a base constructor runs, this virtual call reaches the base's own version. A subclass
    // therefore has to call open from its own constructor for its defaults to count.
    getDefaults(defaults);
    initialize(dataFolder, &defaults, QStringLiteral("networking"), QStringLiteral("prefs"),
               QString());
    moveOldListenPort();
}

void VKnetworking::getDefaults(hash& table) {
    table.set(QStringLiteral("GetDestsFromNodeAtIP"), QString());
    table.set(QStringLiteral("GetDestsFromNodeAtIPActive"), false);
    table.set(QStringLiteral("IPscanningActive"), false);
    table.set(kRangeListKey, QString());
    table.set(QStringLiteral("IPscanningMaxConnections"), qint32(50));
    table.set(QStringLiteral("IPscanningTimeout"), qint32(2));
    table.set(kListenPortKey, kListenPort);
    table.set(QStringLiteral("useRendezvous"), false);
    table.set(QStringLiteral("useUDPscan"), true);
    // The shared built-in pass phrase, kept as a setting the users can change.
    table.set(QStringLiteral("netPass"), QStringLiteral("quinbelt"));
    table.set(QStringLiteral("useEncryption"), true);
    table.set(QStringLiteral("routing"), QString());
    table.set(QStringLiteral("maxHops"), qint32(5));
    table.set(QStringLiteral("server"), false);
    table.set(QStringLiteral("directToServer"), false);
    table.set(QStringLiteral("serverAutoDelete"), true);
    table.set(QStringLiteral("scheduleScan"), false);
}

std::shared_ptr<list> VKnetworking::getIPscanningRanges(const QString& text) {
    return scanRangeStuff::getIPscanningRanges(text);
}

std::shared_ptr<list> VKnetworking::getIPscanningRanges() {
    // Goes through the virtual text overload, so a subclass that overrides the parsing also
    // changes getScanningRangesIPlist.
    return getIPscanningRanges(get(kRangeListKey).toText());
}

std::optional<Dictionary> VKnetworking::getScanningRangesIPlist() {
    return reportFailures(QStringLiteral("getScanningRangesIPlist"), std::optional<Dictionary>(),
                          [this]() -> std::optional<Dictionary> {
                              const std::shared_ptr<list> ranges = getIPscanningRanges();
                              // Null means the stored text is empty. Text without a readable or
                              // active range gets past this and gives an empty dictionary instead.
                              if (!ranges) {
                                  return std::nullopt;
                              }
                              return scanRangeStuff::scanAddresses(*ranges);
                          });
}

void VKnetworking::moveOldListenPort() {
    // Just the number is compared, so a 23141 entered by hand is moved too at the next opening.
    if (get(kListenPortKey) == Variant(kOldListenPort)) {
        setSave(kListenPortKey, kListenPort);
    }
}

} // namespace pax
