#pragma once

#include "core/Serializable.h"
#include "core/TextCompare.h"

#include <QHash>
#include <QString>

#include <functional>
#include <memory>

namespace pax {

// The creators of a type factory by type tag (letter case ignored), so that a layer can make
// records whose classes live in the layers above it.
class creatorTable {
public:
    using Creator = std::function<std::shared_ptr<Serializable>()>;

    // An empty creator removes the tag's.
    void set(const QString& typeTag, Creator creator) {
        if (creator) {
            m_creators.insert(foldedKey(typeTag), std::move(creator));
        } else {
            m_creators.remove(foldedKey(typeTag));
        }
    }

    // A fresh object of the tag, or null when it has no creator.
    std::shared_ptr<Serializable> make(const QString& typeTag) const {
        const Creator creator = m_creators.value(foldedKey(typeTag));
        return creator ? creator() : nullptr;
    }

private:
    QHash<QString, Creator> m_creators; // folded tag -> creator
};

} // namespace pax
