#pragma once

#include "core/serializableFactory.h"

#include <memory>

namespace pax {

// Revives stored envelopes: "TQen" as an empty TQenvelope, "TQed" as an empty delivery record.
class TQenvelopeFactory : public serializableFactory {
public:
    // Makes a factory and registers it for "TQen" and "TQed". The registry keeps it alive.
    static std::shared_ptr<TQenvelopeFactory> registerFactory();

    std::shared_ptr<Serializable> serializableFactoryNew(const QString& typeTag) override;
};

} // namespace pax
