/*
 * Decides what an engine record tag turns into when a record is made. One shared instance is
 * registered for three tags; it builds messages itself and passes other tags to the creator table.
 */
#include "net/TQserializableFactory.h"

#include "core/SerializableStuff.h"
#include "core/TextCompare.h"
#include "net/TQmessage.h"
#include "net/TQnodeServices.h"

namespace pax {

std::shared_ptr<TQserializableFactory> TQserializableFactory::registerFactory() {
    auto factory = std::make_shared<TQserializableFactory>();
    for (const char* tag : {"TQdest", "attachmentsCatalog", "TQme"}) {
        SerializableStuff::RegisterSerializableFactory(QString::fromLatin1(tag), factory);
    }
    return factory;
}

void TQserializableFactory::setCreator(const QString& typeTag, Creator creator) {
    m_creators.set(typeTag, std::move(creator));
}

void TQserializableFactory::setNode(std::weak_ptr<const TQnodeServices> node) {
    m_node = std::move(node);
}

std::shared_ptr<Serializable>
TQserializableFactory::serializableFactoryNew(const QString& typeTag) {
    if (textEquals(typeTag, QStringLiteral("TQme"))) {
        // The node is held weakly: once it has gone, or before one is set, the message gets an
        // empty attachments folder.
        const auto node = m_node.lock();
        return std::make_shared<TQmessage>(node ? node->attachmentsFolder() : QString());
    }
    return m_creators.make(typeTag);
}

} // namespace pax
