/*
 * Lets tests store a settings record as a typed string and read it back without the application's
 * own factory. Call registerAll before readTyped, because reading looks up the factory by the tag
 * inside the string, and reset the registry afterwards. A tag outside the three gives nullptr.
 */
#pragma once

#include "core/SerializableStuff.h"
#include "core/TextCompare.h"
#include "core/serializableFactory.h"
#include "settings/TextAttributes.h"
#include "settings/notifyParams.h"
#include "settings/startupItemsState.h"

#include <memory>

namespace pax::testing {

// Makes the settings records by their tags, as the application's type factory will.
class recordFactory : public serializableFactory {
public:
    std::shared_ptr<Serializable> serializableFactoryNew(const QString& tag) override {
        if (textEquals(tag, QStringLiteral("notifyParams"))) {
            return std::make_shared<notifyParams>();
        }
        if (textEquals(tag, QStringLiteral("TextAttributes"))) {
            return std::make_shared<TextAttributes>();
        }
        if (textEquals(tag, QStringLiteral("stus"))) {
            return std::make_shared<startupItemsState>();
        }
        return nullptr;
    }

    static void registerAll() {
        // One instance serves all three tags; stus is the tag of startupItemsState.
        auto factory = std::make_shared<recordFactory>();
        // A tag added to serializableFactoryNew has to be added here too, or the registry never
        // asks this factory for it.
        for (const char* tag : {"notifyParams", "TextAttributes", "stus"}) {
            SerializableStuff::RegisterSerializableFactory(QString::fromUtf8(tag), factory);
        }
    }
};

// The typed string of a record, and the record read back from one.
inline QString typedString(const std::shared_ptr<Serializable>& record) {
    QString typed;
    SerializableStuff::variantToTypedString(Variant(record), typed);
    return typed;
}

template <class T>
std::shared_ptr<T> readTyped(const QString& typed) {
    Variant value;
    SerializableStuff::typedStringToVariant(typed, value);
    return value.objectAs<T>();
}

} // namespace pax::testing
