#pragma once

#include <QString>

#include <functional>
#include <memory>

namespace pax {

class app;
class screenSet;

// The Networking command over the program's settings, node and listening side: it shows the
// open Networking window, else a new one. alert: the one-button alerts (empty: SystemAlerts).
// The window goes with the command's last copy; the program must outlive that.
std::function<void()>
networkingCommand(app& program, std::function<void(qint32, const QString&, const QString&)> alert,
                  std::shared_ptr<const screenSet> screens);

} // namespace pax
