/*
 * Maps toolkit socket errors and errno values onto the codes that endpoints and listeners share.
 * The errno functions are split by stage because one value can need different codes: EADDRINUSE
 * gives addressInUse from ofBind but unreachable from ofConnect.
 */
#include "net/socketError.h"

#include <cerrno>

namespace pax::socketError {

qint32 codeOf(QAbstractSocket::SocketError error, bool wasConnected) {
    switch (error) {
    case QAbstractSocket::RemoteHostClosedError:
        return closed;
    case QAbstractSocket::ConnectionRefusedError:
    case QAbstractSocket::HostNotFoundError:
    case QAbstractSocket::SocketTimeoutError:
    case QAbstractSocket::NetworkError:
    case QAbstractSocket::SocketAddressNotAvailableError:
        // A timeout gives 103 before the connection was made and 102 after it.
        return wasConnected ? closed : unreachable;
    case QAbstractSocket::AddressInUseError:
        return addressInUse;
    case QAbstractSocket::SocketAccessError:
        return notPermitted;
    case QAbstractSocket::SocketResourceError:
        return outOfResources;
    default:
        return other;
    }
}

qint32 ofCreation(int error) {
    switch (error) {
    case EMFILE:
    // The process or the system has run out of descriptors, or of buffers or memory.
    case ENFILE:
    case ENOBUFS:
    case ENOMEM:
        return outOfResources;
    case EACCES:
        return notPermitted;
    default:
        return other;
    }
}

qint32 ofBind(int error) {
    switch (error) {
    case EADDRINUSE:
        return addressInUse;
    case EACCES:
        return notPermitted;
    case EADDRNOTAVAIL:
        return unreachable;
    default:
        return other;
    }
}

qint32 ofConnect(int error) {
    // Apart from the two permission values, every errno counts as unreachable, so ofConnect never
    // returns other.
    return error == EACCES || error == EPERM ? notPermitted : unreachable;
}

} // namespace pax::socketError
