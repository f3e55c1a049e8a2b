#pragma once

#include "core/Variant.h"

#include <QString>

namespace pax {

// Receives the changes of the settings keys it registered for (preferences::registerPrefClient).
class prefsClient {
public:
    virtual ~prefsClient() = default;
    // newValue is the value being set, oldValue what get gave just before (nil when absent);
    // both are the current value when the owner asks for it with notifyClients(key).
    virtual void prefChanged(const QString& key, const Variant& newValue,
                             const Variant& oldValue) = 0;
};

} // namespace pax
