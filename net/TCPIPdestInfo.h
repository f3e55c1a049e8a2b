#pragma once

#include "net/TQdestInfo.h"

namespace pax {

// The TCP/IP address part of a directory entry: the entry's IP address.
class TCPIPdestInfo : public TQdestInfo {
public:
    QString getPrintableAddress() const override { return m_ipAddr; }

    const QString& ipAddr() const { return m_ipAddr; }
    void setIpAddr(const QString& address) { m_ipAddr = address; }

private:
    QString m_ipAddr;
};

} // namespace pax
