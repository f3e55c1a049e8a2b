// The engine module's values that the directory builds on: colours, the flag test, the record
// factory.
#include "net/TQstuff.h"
#include "core/SerializableStuff.h"
#include "net/TQserializableFactory.h"
#include "node/TQdestination.h"
#include "node/nodeLayer.h"
#include "tests/net/NetLogCapture.h"

#include <gtest/gtest.h>

namespace pax {
namespace {

// In a debug build each of these reads must stop the process with a message naming
// TQNinitializeNetworking. With NDEBUG defined the macro simply runs its statement, so the inner
// checks then cover the fallback values: size 0, an empty table and a default Color.
TEST(TQstuff, ValuesReadBeforeStartUpStopADebugBuild) {
    // The threadsafe style starts the test binary again for each death check and runs this test
    // from its top, so the reset below also happens in the child process.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    TQNresetNetworking();
    EXPECT_DEBUG_DEATH(EXPECT_EQ(TQNbufferSendSize(), 0), "TQNinitializeNetworking");
    EXPECT_DEBUG_DEATH(EXPECT_TRUE(TQNuserColorTable().isEmpty()), "TQNinitializeNetworking");
    EXPECT_DEBUG_DEATH(EXPECT_EQ(TQNuserColorPickRandom(QStringLiteral("Ann")), Color{}),
                       "TQNinitializeNetworking");
    // Outside a death check, so logging this early must return normally in debug and release
    // builds alike.
    TQNlog(3, QStringLiteral("x"), QStringLiteral("dropped without a logger"));
}

TEST(TQstuff, StartUpSetsTheValues) {

    testing::NetLogCapture net;
    EXPECT_EQ(TQNbufferSendSize(), 64000);
    const QList<Color>& table = TQNuserColorTable();
    ASSERT_EQ(table.size(), 21);
    EXPECT_EQ(table.at(0), (Color{127, 0, 0}));
    // Entries 9 and 11 are equal, as are 10 and 13. A name's colour is picked by an index modulo
    // 21, so dropping a repeated entry would change the colours of names.
    EXPECT_EQ(table.at(11), table.at(9));
    EXPECT_EQ(table.at(13), table.at(10));
    EXPECT_EQ(table.at(12), (Color{0, 127, 255}));
    EXPECT_EQ(table.at(20), (Color{0, 63, 190}));
    TQNlog(4, QStringLiteral("TQnode"), QStringLiteral("started"));
    EXPECT_TRUE(net.has("TQnode", "started"));
}

TEST(TQstuff, TheColourOfANameDependsOnItsCharactersAlone) {
    testing::NetLogCapture net;
    struct Case {
        QString name;
        Color colour;
    };
    const Case cases[] = {
        {QString(), {0, 190, 63}},
        {QStringLiteral("A"), {63, 190, 0}},
        {QStringLiteral("a"), {190, 0, 63}},
        {QStringLiteral("abc"), {190, 63, 0}},
        {QStringLiteral("Ann"), {0, 127, 127}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TQNuserColorPickRandom(c.name), c.colour) << c.name.toStdString();
        // Further calls must agree with the first, so despite the function's name nothing random
        // may enter the choice.
        EXPECT_EQ(TQNuserColorPickRandom(c.name), TQNuserColorPickRandom(QString(c.name)));
    }
    // Characters beyond the 16-bit range count with their code point.
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80"); // U+1F600
    // 19 * 128512 = 2441728, which leaves 16 modulo 21, so entry 16 is expected.
    EXPECT_EQ(TQNuserColorPickRandom(emoji), TQNuserColorTable().at((19 * 0x1F600) % 21));
}

TEST(TQstuff, AFlagIsFoundAnywhereInTheFlags) {
    EXPECT_TRUE(TQNhasNodeFlag(QStringLiteral("s"), QStringLiteral("s")));
    EXPECT_TRUE(TQNhasNodeFlag(QStringLiteral("xsy"), QStringLiteral("s")));
    // Case is ignored: a stored S answers a question for s.
    EXPECT_TRUE(TQNhasNodeFlag(QStringLiteral("S"), QStringLiteral("s")));
    EXPECT_FALSE(TQNhasNodeFlag(QString(), QStringLiteral("s")));
    EXPECT_FALSE(TQNhasNodeFlag(QStringLiteral("xy"), QStringLiteral("s")));
}

TEST(TQstuff, StoredDestinationsAreRevivedOnceTheirCreatorIsPluggedIn) {
    testing::NetLogCapture net;
    Variant value;
    const QString typed = QStringLiteral("oTQdest.Ann\t\t\t127.0.0.7\t0\t127\t127\t\t2.0.1\t3600\ts"
                                         "\t\t1\t3600");
    // With no creator registered the conversion leaves the value nil; the same string succeeds
    // after the registration below.
    SerializableStuff::typedStringToVariant(typed, value);
    EXPECT_TRUE(value.isNil());

    TQdestination::registerCreator(*net.factory);
    ASSERT_TRUE(SerializableStuff::typedStringToVariant(typed, value));
    const auto revived = value.objectAs<TQdestination>();
    ASSERT_NE(revived, nullptr);
    EXPECT_EQ(revived->name, "Ann");
    EXPECT_EQ(revived->TCPIPdest().ipAddr(), "127.0.0.7");
}

TEST(TQstuff, TheNodeLayerStartUpRegistersTheDirectoryRecord) {
    testing::NetLogCapture net; // puts the module values and the registry back afterwards
    // There is no registerCreator call in this test, so the conversion below succeeds only if this
    // start-up registers the record.
    initializeNodeLayer(nullptr);
    Variant value;
    ASSERT_TRUE(SerializableStuff::typedStringToVariant(
        QStringLiteral("oTQdest.Ann\t\t\t127.0.0.7\t0\t127\t127\t\t2.0.1\t3600\ts\t\t1\t3600"),
        value));
    ASSERT_NE(value.objectAs<TQdestination>(), nullptr);
    EXPECT_EQ(TQNbufferSendSize(), 64000);
}

} // namespace
} // namespace pax
