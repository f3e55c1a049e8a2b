#pragma once

#include <QString>

namespace pax {

// The application's standard alert, for the engine's messages to the user.
class applicationAlerts {
public:
    virtual ~applicationAlerts() = default;
    // A movable alert of the type (2: caution) with the message and one default button.
    virtual void SystemAlert(qint32 type, const QString& message) = 0;
};

} // namespace pax
