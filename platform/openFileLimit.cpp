/*
 * Lifts the soft limit to the hard one, which needs no privilege, and reports the unchanged soft
 * limit when the system refuses.
 */
#include "platform/openFileLimit.h"

#include <sys/resource.h>

namespace pax {

quint64 raiseOpenFileLimit() {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0) {
        return 0;
    }
    if (limit.rlim_cur != limit.rlim_max) {
        rlimit raised = limit;
        raised.rlim_cur = limit.rlim_max;
        if (setrlimit(RLIMIT_NOFILE, &raised) == 0) {
            limit = raised;
        }
    }
    return quint64(limit.rlim_cur);
}

} // namespace pax
