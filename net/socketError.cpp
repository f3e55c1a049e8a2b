#include "net/socketError.h"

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

} // namespace pax::socketError
