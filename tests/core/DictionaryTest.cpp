#include "core/Dictionary.h"

#include <gtest/gtest.h>

namespace pax {
namespace {

TEST(Dictionary, KeysIgnoreLetterCaseAndKeepTheirFirstSpelling) {
    Dictionary d;
    d.setValue("LogLevel", 4);
    d.setValue("loglevel", 5);
    EXPECT_EQ(d.count(), 1);
    EXPECT_EQ(d.keyAt(0), "LogLevel");
    EXPECT_EQ(d.value("LOGLEVEL").toInteger(), 5);
    EXPECT_TRUE(d.value("absent").isNil());
}

TEST(Dictionary, RemovingKeepsTheOrderOfTheRest) {
    Dictionary d;
    for (const char* key : {"a", "b", "c", "d"}) {
        d.setValue(key, QString::fromUtf8(key));
    }
    EXPECT_TRUE(d.remove("B"));
    EXPECT_FALSE(d.remove("b"));
    EXPECT_EQ(d.keys(), QStringList({"a", "c", "d"}));
    EXPECT_EQ(d.value("d").toText(), "d");
    d.setValue("b", 1);
    EXPECT_EQ(d.keys(), QStringList({"a", "c", "d", "b"}));
}

TEST(Variant, ConvertsLikeTheFramework) {
    EXPECT_EQ(Variant(40).toText(), "40");
    EXPECT_EQ(Variant("12abc").toInteger(), 12);
    EXPECT_EQ(Variant("x").toNumber(), 0.0);
    EXPECT_TRUE(Variant("TRUE").toBoolean());
    EXPECT_EQ(Variant(Color{255, 128, 0}).toText(), "&h00FF8000");
    EXPECT_TRUE(Variant().toText().isEmpty());
    EXPECT_EQ(Variant(ObjectRef()).kind(), Variant::Kind::Nil);
}

TEST(Variant, ObjectsAreSharedNotCopied) {
    struct Box : PObject {
        int n = 1;
    };
    auto box = std::make_shared<Box>();
    Variant a(box);
    Variant b = a;
    b.objectAs<Box>()->n = 7;
    EXPECT_EQ(a.objectAs<Box>()->n, 7);
    EXPECT_TRUE(a == b);
}

} // namespace
} // namespace pax
