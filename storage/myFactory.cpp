/*
 * Creates the object that belongs to a type tag. Four tags have a fixed class in kOwnTags; the
 * other two go through creators that setCreator puts in later. registerFactory enters one shared
 * instance under all six tags and returns it, so the caller can set those creators on the very
 * instance that was registered.
 */
#include "storage/myFactory.h"

#include "storage/SerializableStuff.h"
#include "storage/TextAttributes.h"
#include "storage/TextCompare.h"
#include "storage/notifyParams.h"
#include "storage/startupItemsState.h"
#include "storage/windowState.h"

#include <array>

namespace pax {

namespace {

const QString kStatusTag = QStringLiteral("status");
const QString kMainWindowStateTag = QStringLiteral("hvWinState");

// Returns the base pointer so that each instantiation has the one signature the table's function
// pointer takes.
template <class Record>
std::shared_ptr<Serializable> make() {
    return std::make_shared<Record>();
}

struct OwnTag {
    const char* tag;
    std::shared_ptr<Serializable> (*make)();
};

// In the order of the tag test.
const std::array<OwnTag, 4> kOwnTags = {{
    {"notifyParams", &make<notifyParams>},
    {"TextAttributes", &make<TextAttributes>},
    {"windowState", &make<windowState>},
    {"stus", &make<startupItemsState>},
}};

} // namespace

std::shared_ptr<myFactory> myFactory::registerFactory() {
    auto factory = std::make_shared<myFactory>();
    for (const OwnTag& own : kOwnTags) {
        SerializableStuff::RegisterSerializableFactory(QString::fromLatin1(own.tag), factory);
    }
    SerializableStuff::RegisterSerializableFactory(kStatusTag, factory);
    SerializableStuff::RegisterSerializableFactory(kMainWindowStateTag, factory);
    return factory;
}

bool myFactory::setCreator(const QString& typeTag, Creator creator) {
    Creator* slot = creatorFor(typeTag);
    // The fixed tags end here too: their classes cannot be replaced through a creator.
    if (!slot) {
        return false;
    }
    *slot = std::move(creator);
    return true;
}

std::shared_ptr<Serializable> myFactory::serializableFactoryNew(const QString& typeTag) {
    for (const OwnTag& own : kOwnTags) {
        if (textEquals(typeTag, QString::fromLatin1(own.tag))) {
            return own.make();
        }
    }
    const Creator* creator = creatorFor(typeTag);
    // A tag whose creator is not set yet gives null, just as an unknown tag does.
    return creator && *creator ? (*creator)() : nullptr;
}

myFactory::Creator* myFactory::creatorFor(const QString& typeTag) {
    if (textEquals(typeTag, kStatusTag)) {
        return &m_statusCreator;
    }
    if (textEquals(typeTag, kMainWindowStateTag)) {
        return &m_mainWindowStateCreator;
    }
    return nullptr;
}

} // namespace pax
