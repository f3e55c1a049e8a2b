/*
 * Starts the networking layer, then adds the TQdestination record type to the factory it got from
 * there.
 */
#include "node/nodeLayer.h"

#include "net/TQserializableFactory.h"
#include "net/TQstuff.h"
#include "node/TQdestination.h"

namespace pax {

std::shared_ptr<TQserializableFactory> initializeNodeLayer(logger* theLog) {
    std::shared_ptr<TQserializableFactory> factory = TQNinitializeNetworking(theLog);
    TQdestination::registerCreator(*factory);
    return factory;
}

} // namespace pax
