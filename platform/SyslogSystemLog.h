#pragma once

#include "platform/SystemLog.h"

namespace pax {

// The system log of this platform: every line goes to syslog(3) as a user notice.
class SyslogSystemLog : public SystemLog {
public:
    void write(const QString& line) override;
};

} // namespace pax
