/*
 * Checks that the type factory turns stored tags back into records, asked directly and through the
 * registry in SerializableStuff. Tags of this layer work at once; status and hvWinState give
 * nullptr until a creator is plugged in, which lets higher layers supply their types without this
 * one knowing them. The fixture registers the factory before each test and clears the registry
 * afterwards.
 */
#include "settings/myFactory.h"
#include "core/SerializableStuff.h"
#include "settings/TextAttributes.h"
#include "settings/notifyParams.h"
#include "settings/startupItemsState.h"
#include "settings/windowState.h"
#include "tests/settings/recordFactory.h"

#include <gtest/gtest.h>

namespace pax {
namespace {

using testing::readTyped;
using testing::typedString;

// Stands in for the records of the higher layers.
class plugged : public windowState {
public:
    // The tag comes from outside so that one class can pose as both status and hvWinState.
    explicit plugged(QString tag) : m_tag(std::move(tag)) {}
    QString type() const override { return m_tag; }

private:
    QString m_tag;
};

class MyFactoryTest : public ::testing::Test {
protected:
    void SetUp() override { factory = myFactory::registerFactory(); }
    void TearDown() override { SerializableStuff::resetSerializableFactories(); }

    std::shared_ptr<myFactory> factory;
};

TEST_F(MyFactoryTest, ReadsBackEveryRecordOfThisLayer) {
    auto state = std::make_shared<windowState>();
    state->top = 90;
    state->visible = true;
    const auto read = readTyped<windowState>(typedString(state));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->top, 90);
    EXPECT_TRUE(read->visible);
    // Type tags are matched without regard to letter case.
    EXPECT_TRUE(readTyped<windowState>("oWINDOWSTATE.i1\\ni2\\ni3\\ni4\\nbf\\n"));

    EXPECT_TRUE(readTyped<notifyParams>(typedString(std::make_shared<notifyParams>())));
    EXPECT_TRUE(readTyped<TextAttributes>(typedString(std::make_shared<TextAttributes>())));
    EXPECT_TRUE(
        readTyped<startupItemsState>(typedString(std::make_shared<startupItemsState>(true, true))));
}

TEST_F(MyFactoryTest, MakesTheTagsOfTheLayersAboveOnlyThroughTheirCreators) {
    EXPECT_EQ(factory->serializableFactoryNew("status"), nullptr);
    EXPECT_EQ(factory->serializableFactoryNew("hvWinState"), nullptr);

    EXPECT_TRUE(factory->setCreator("Status", [] { return std::make_shared<plugged>("status"); }));
    EXPECT_TRUE(
        factory->setCreator("hvWinState", [] { return std::make_shared<plugged>("hvWinState"); }));
    EXPECT_EQ(factory->serializableFactoryNew("STATUS")->type(), "status");
    // One line is enough for an object; the others are missing and that does not stop the reading.
    EXPECT_TRUE(readTyped<plugged>("ohvWinState.i1\\n"));

    // Only tags the factory has a place for take a creator; TQme is refused and still gives
    // nullptr.
    EXPECT_FALSE(factory->setCreator("TQme", [] { return std::make_shared<windowState>(); }));
    EXPECT_EQ(factory->serializableFactoryNew("TQme"), nullptr);
    EXPECT_EQ(factory->serializableFactoryNew(""), nullptr);

    // An empty creator takes the former one out again.
    factory->setCreator("status", nullptr);
    EXPECT_EQ(factory->serializableFactoryNew("status"), nullptr);
}

TEST_F(MyFactoryTest, IsRegisteredUnderEachOfItsTags) {
    // Without creators these two tags would yield nullptr and the loop's ASSERT would stop the
    // test.
    factory->setCreator("status", [] { return std::make_shared<plugged>("status"); });
    factory->setCreator("hvWinState", [] { return std::make_shared<plugged>("hvWinState"); });
    for (const char* tag :
         {"notifyParams", "TextAttributes", "windowState", "stus", "status", "hvWinState"}) {
        const auto made = SerializableStuff::NewSerializableObject(QString::fromLatin1(tag));
        ASSERT_TRUE(made) << tag;
        EXPECT_EQ(made->type(), tag);
    }
    EXPECT_EQ(SerializableStuff::NewSerializableObject("TQme"), nullptr);
}

} // namespace
} // namespace pax
