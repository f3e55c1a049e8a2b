/*
 * Maps type tags to functions that make new records. The constructor enters the creators this
 * layer has, and setCreator adds those of two further tags later. registerFactory puts one shared
 * factory in the registry under all six tags, and requests for an object arrive at
 * serializableFactoryNew.
 */
#include "settings/myFactory.h"

#include "core/SerializableStuff.h"
#include "core/TextCompare.h"
#include "settings/TextAttributes.h"
#include "settings/notifyParams.h"
#include "settings/startupItemsState.h"
#include "settings/windowState.h"

#include <array>
#include <utility>

namespace pax {

namespace {

const QString kStatusTag = QStringLiteral("status");
const QString kMainWindowStateTag = QStringLiteral("hvWinState");

template <class Record>
std::shared_ptr<Serializable> make() {
    return std::make_shared<Record>();
}

// The tags this layer makes itself.
const std::array<std::pair<const char*, creatorTable::Creator>, 4> kOwnTags = {{
    {"notifyParams", &make<notifyParams>},
    {"TextAttributes", &make<TextAttributes>},
    {"windowState", &make<windowState>},
    {"stus", &make<startupItemsState>},
}};

} // namespace

myFactory::myFactory() {
    for (const auto& [tag, make] : kOwnTags) {
        m_creators.set(QString::fromLatin1(tag), make);
    }
}

std::shared_ptr<myFactory> myFactory::registerFactory() {
    auto factory = std::make_shared<myFactory>();
    // A new row in kOwnTags serves both the constructor and this loop, but the array's size of 4
    // must grow with it.
    for (const auto& own : kOwnTags) {
        SerializableStuff::RegisterSerializableFactory(QString::fromLatin1(own.first), factory);
    }
    // These two are registered before they have a creator, so setCreator can plug one in later
    // without registering again.
    SerializableStuff::RegisterSerializableFactory(kStatusTag, factory);
    SerializableStuff::RegisterSerializableFactory(kMainWindowStateTag, factory);
    return factory;
}

bool myFactory::setCreator(const QString& typeTag, Creator creator) {
    // Tags from kOwnTags are refused here, so their creators cannot be replaced.
    if (!textEquals(typeTag, kStatusTag) && !textEquals(typeTag, kMainWindowStateTag)) {
        return false;
    }
    m_creators.set(typeTag, std::move(creator));
    return true;
}

std::shared_ptr<Serializable> myFactory::serializableFactoryNew(const QString& typeTag) {
    return m_creators.make(typeTag);
}

} // namespace pax
