#pragma once

#include "core/creatorTable.h"
#include "core/serializableFactory.h"

#include <QString>

#include <functional>
#include <memory>

namespace pax {

// The type factory of the application's own persistent classes. It makes the settings records
// of this layer itself; "status" (a status choice) and "hvWinState" (the main window's state)
// belong to higher layers, which plug in their creators. A tag without a creator makes nothing.
class myFactory : public serializableFactory {
public:
    using Creator = creatorTable::Creator;

    myFactory();

    // Makes a factory and registers it under every tag it serves, in their fixed order:
    // "notifyParams", "TextAttributes", "windowState", "stus", "status", "hvWinState". The
    // registry keeps it alive; the application keeps it too, to plug in creators.
    static std::shared_ptr<myFactory> registerFactory();

    // The creator for "status" or "hvWinState"; an empty one makes the tag give nothing again.
    // False, nothing changed, for any other tag.
    bool setCreator(const QString& typeTag, Creator creator);

    // A fresh object for one of the tags above (letter case ignored); null for any other tag.
    std::shared_ptr<Serializable> serializableFactoryNew(const QString& typeTag) override;

private:
    creatorTable m_creators;
};

} // namespace pax
