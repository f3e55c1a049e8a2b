#pragma once

#include "core/Variant.h"
#include "net/endpointFactory.h"

#include <QString>

namespace pax {

// A named peer address that makes endpoints to reach the peer.
class TQaddress : public PObject, public endpointFactory {
public:
    // The peer's name, set by whoever makes the address (a directory entry names it after its
    // user).
    const QString& name() const { return m_name; }
    void setName(const QString& name) { m_name = name; }

private:
    QString m_name;
};

} // namespace pax
