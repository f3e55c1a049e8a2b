#include "platform/SyslogSystemLog.h"

#include <syslog.h>

namespace pax {

void SyslogSystemLog::write(const QString& line) {
    // The line is data, never the format: it may hold '%' from any source.
    syslog(LOG_USER | LOG_NOTICE, "%s", line.toUtf8().constData());
}

} // namespace pax
