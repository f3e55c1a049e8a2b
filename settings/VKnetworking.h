#pragma once

#include "core/Dictionary.h"
#include "core/list.h"
#include "storage/preferences.h"

#include <memory>
#include <optional>

namespace pax {

// The network settings file "networking" in the data folder: the node's port, discovery,
// encryption and relaying settings and the IP-scanning ranges. "netPass" is a pass phrase: it
// is never logged or shown. A subclass with other defaults constructs its base with the
// protected constructor and calls open(folder) at the end of its own constructor.
class VKnetworking : public preferences {
public:
    // The port of earlier versions, which opening moves to the current one.
    static constexpr qint32 kOldListenPort = 23141;
    static constexpr qint32 kListenPort = 23142;

    // Opens the file, adding (and saving) every default it lacks, then moves a stored port of
    // the earlier versions to the current one (moveOldListenPort).
    explicit VKnetworking(const QString& dataFolder);

    // Sets the default pairs into table, in their fixed order.
    virtual void getDefaults(hash& table);
    // The IPscanRange objects of a range list text (see scanRangeStuff), or of the stored
    // "IPscanningRangeList" without argument; null when the text is empty.
    virtual std::shared_ptr<list> getIPscanningRanges(const QString& text);
    virtual std::shared_ptr<list> getIPscanningRanges();
    // Address text -> position for every address of the stored active ranges, as a scan visits
    // them; nothing when no range is stored.
    virtual std::optional<Dictionary> getScanningRangesIPlist();
    // A stored "listenPort" of 23141 becomes 23142 and the file is saved; any other value stays.
    virtual void moveOldListenPort();

protected:
    VKnetworking() = default;
    void open(const QString& dataFolder);
};

} // namespace pax
