#pragma once

#include <QtGlobal>

namespace pax {

// Raises this process's limit of open files to the hard limit the system allows it, so that a
// busy node runs out of file descriptors as late as it can. Answers the soft limit in force
// afterwards (0 when it cannot be read).
quint64 raiseOpenFileLimit();

} // namespace pax
