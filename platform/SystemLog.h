#pragma once

#include <QString>

namespace pax {

// The operating system's log, which receives every level-8 entry.
class SystemLog {
public:
    virtual ~SystemLog() = default;
    virtual void write(const QString& line) = 0;
};

} // namespace pax
