#pragma once

#include <QtGlobal>

namespace pax {

// The owner of a UDP notifier, told of its socket errors.
class UDPnotifierClient {
public:
    virtual ~UDPnotifierClient() = default;
    virtual void UDPerror(qint32 code) = 0;
};

} // namespace pax
