#pragma once

#include <QString>

namespace pax {

// The address part of a directory entry: whether the user is reachable, and where.
class TQdestInfo {
public:
    virtual ~TQdestInfo() = default;
    virtual QString getPrintableAddress() const = 0;

    bool available() const { return m_available; }
    void setAvailable(bool available) { m_available = available; }

private:
    bool m_available = false;
};

} // namespace pax
