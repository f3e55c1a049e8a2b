/*
 * Ties two record tags to the classes that read them: one factory object is registered under both
 * tags and makes an empty object according to the tag it is asked for.
 */
#include "messenger/TQenvelopeFactory.h"

#include "core/SerializableStuff.h"
#include "core/TextCompare.h"
#include "messenger/TQenvelopeDelivery.h"

namespace pax {

std::shared_ptr<TQenvelopeFactory> TQenvelopeFactory::registerFactory() {
    auto factory = std::make_shared<TQenvelopeFactory>();
    SerializableStuff::RegisterSerializableFactory(QStringLiteral("TQen"), factory);
    SerializableStuff::RegisterSerializableFactory(QStringLiteral("TQed"), factory);
    return factory;
}

std::shared_ptr<Serializable> TQenvelopeFactory::serializableFactoryNew(const QString& typeTag) {
    if (textEquals(typeTag, QStringLiteral("TQen"))) {
        return std::make_shared<TQenvelope>();
    }
    if (textEquals(typeTag, QStringLiteral("TQed"))) {
        return std::make_shared<TQenvelopeDelivery>();
    }
    // A tag registered above without a branch here would end in this null.
    return nullptr;
}

} // namespace pax
