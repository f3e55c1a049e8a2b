#pragma once

#include <QString>

namespace pax {

// A source of accepted connections that can be stopped and started again.
class listener {
public:
    virtual ~listener() = default;
    virtual void stop() = 0;
    virtual void startListening() = 0;
    virtual QString getLocalIPaddress() const = 0;
};

} // namespace pax
