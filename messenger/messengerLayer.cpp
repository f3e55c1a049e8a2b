/*
 * The node layer comes first because its call makes the factory that the catalog's creator is then
 * registered with.
 */
#include "messenger/messengerLayer.h"

#include "messenger/attachmentsCatalog.h"
#include "net/TQserializableFactory.h"
#include "node/nodeLayer.h"

namespace pax {

std::shared_ptr<TQserializableFactory> initializeMessengerLayer(logger* theLog) {
    std::shared_ptr<TQserializableFactory> factory = initializeNodeLayer(theLog);
    attachmentsCatalog::registerCreator(*factory);
    return factory;
}

} // namespace pax
