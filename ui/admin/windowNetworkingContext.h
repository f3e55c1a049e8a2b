#pragma once

#include "ui/admin/windowIPscanningList.h"

#include <QString>

#include <memory>

namespace pax {

class beeper;
class preferences;
class screenSet;
class TQdestinationList;
class VKnetworking;

// What the Networking window needs of the program: the network settings it shows and changes,
// where it stood, the listening side's Bonjour state, the directory and subnet of the server
// box, the port check's alert and the scan list editor's edges.
class windowNetworkingContext {
public:
    virtual ~windowNetworkingContext() = default;
    // The stored network settings: shown when the window opens, given the working copy on OK.
    virtual VKnetworking& networking() = 0;
    // The store of window states; it must be open.
    virtual std::shared_ptr<preferences> winStates() = 0;
    // null: the desktop's.
    virtual std::shared_ptr<const screenSet> screens() = 0;
    // The listening side found Bonjour unavailable on this machine.
    virtual bool noBonjour() const = 0;
    // Asked at each setup; null: none.
    virtual const TQdestinationList* directory() const = 0;
    // Whether the dotted address lies in this machine's subnet.
    virtual bool isAddressInMySubnet(const QString& address) const = 0;
    // A one-button alert of the given type (2: caution).
    virtual void showAlert(qint32 type, const QString& message, const QString& explanation) = 0;
    // How the scan list editor runs, alerts, and finds New's port and the local address.
    virtual windowIPscanningListSeams scanListSeams() = 0;
    // The port field's beep for a refused key.
    virtual beeper& keyBeeper() = 0;
};

} // namespace pax
