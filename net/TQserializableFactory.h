#pragma once

#include "core/creatorTable.h"
#include "core/serializableFactory.h"

#include <QString>

#include <functional>
#include <memory>

namespace pax {

class TQnodeServices;

// The factory of the engine's record types: "TQme" (an empty message) itself, and "TQdest" and
// "attachmentsCatalog" through creators that the layers owning those types plug in.
class TQserializableFactory : public serializableFactory {
public:
    using Creator = creatorTable::Creator;

    // Makes a factory and registers it for "TQdest", "attachmentsCatalog" and "TQme", in this
    // order. The registry keeps it alive.
    static std::shared_ptr<TQserializableFactory> registerFactory();

    // The creator of a tag's records; an empty creator makes the tag give nothing again.
    void setCreator(const QString& typeTag, Creator creator);
    // Messages read back from storage map their bundle paths into this node's attachments folder.
    void setNode(std::weak_ptr<const TQnodeServices> node);

    std::shared_ptr<Serializable> serializableFactoryNew(const QString& typeTag) override;

private:
    creatorTable m_creators;
    std::weak_ptr<const TQnodeServices> m_node;
};

} // namespace pax
