#pragma once

#include "core/Serializable.h"

#include <QString>

#include <memory>

namespace pax {

// Makes empty persistent objects by type tag; registered with
// SerializableStuff::RegisterSerializableFactory, one factory may serve several tags.
class serializableFactory {
public:
    virtual ~serializableFactory() = default;
    // A fresh object for the tag, made with its constructor without arguments; null when the
    // factory does not know the tag.
    virtual std::shared_ptr<Serializable> serializableFactoryNew(const QString& typeTag) = 0;
};

} // namespace pax
