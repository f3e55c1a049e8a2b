/*
 * Runs a plug-in host against a class compiled into the test. The entry function keeps the host's
 * service table in a file-wide pointer and registers a definition; the host then finds the class
 * by name, and an instance reaches the lambdas through signature texts and tagged values. The
 * interface version and the first signature are file-wide variables, so a test can spoil the
 * definition before it runs the entry. The fixture puts both back afterwards.
 */
#include "platform/PluginHost.h"
#include "platform/PluginInstance.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <stdexcept>

namespace pax {
namespace {

// A tiny plug-in class built into the test: an accumulator that also echoes strings and paths
// through the host's services.
const PaxHostServices* services = nullptr;
// Raised by the construct callback and lowered by the destroy callback, so 0 means that each
// instance built so far has been destroyed.
int liveInstances = 0;
// Read when the entry function runs, so a test has to change it before runEntry; a class already
// registered does not notice.
uint32_t versionToRegister = PAX_PLUGIN_INTERFACE_VERSION;
const char* addSignature = "Add(n as Integer)";

struct Accumulator {
    qint64 total = 0;
};

// Asks for ten bytes more than needed and then sets the real length, so a text of 3 bytes gets
// room for 13 and must still come back as 3. The copy goes by count, not up to a zero byte, which
// lets binary text through. The services pointer must be set, so the entry has to have run first.
int32_t returnString(PaxValue* result, const char* bytes, int64_t length) {
    char* room = nullptr;
    PaxObject* string = services->newStringRoom(length + 10, &room);
    std::copy(bytes, bytes + length, room);
    services->setStringLength(string, length);
    *result = PaxValue{PAX_VALUE_STRING, 0, 0, string};
    return PAX_OK;
}

const PaxMethodDefinition accumulatorMethods[] = {
    {"Add(n as Integer)",
     [](void* self, const PaxValue* a, int32_t, PaxValue*) {
         // Neither the count nor the kind of the arguments is checked here. The method relies on
         // the host to turn away a wrong call before it arrives, which
         // InstancesCallThroughTheHostServices tests.
         static_cast<Accumulator*>(self)->total += a[0].integer;
         return int32_t(PAX_OK);
     }},
    {"Echo(s as String) as String",
     [](void*, const PaxValue* a, int32_t, PaxValue* result) {
         int64_t length = 0;
         const char* bytes = services->stringBytes(a[0].object, &length);
         return returnString(result, bytes, length);
     }},
    {"PathOf(f as FolderItem) as String",
     [](void*, const PaxValue* a, int32_t, PaxValue* result) {
         int64_t length = 0;
         // A null object means no folder item was passed. The length then keeps its 0 and the
         // result is an empty string.
         const char* path = a[0].object ? services->folderItemPath(a[0].object, &length) : "";
         return returnString(result, path, length);
     }},
};

const PaxPropertyDefinition accumulatorProperties[] = {
    {"Total", "Integer", [](void* self, const PaxValue*, int32_t, PaxValue* result) {
         *result = PaxValue{PAX_VALUE_INTEGER, 0, static_cast<Accumulator*>(self)->total, nullptr};
         return int32_t(PAX_OK);
     }}};

int32_t accumulatorEntry(const PaxHost* host) {
    // The method lambdas receive no host argument, so the service table has to be kept here,
    // before anything can call them.
    services = host->services;
    // The shared table is const, so the entry changes the first signature in a local copy. That
    // copy and the definition end with this function, so the host must not hold on to pointers
    // into them after registerClass returns.
    PaxMethodDefinition methods[3] = {accumulatorMethods[0], accumulatorMethods[1],
                                      accumulatorMethods[2]};
    methods[0].signature = addSignature;
    const PaxClassDefinition definition = {versionToRegister,
                                           "Accumulator",
                                           nullptr,
                                           "IAdder",
                                           sizeof(Accumulator),
                                           alignof(Accumulator),
                                           [](void* self) {
                                               // Builds the object in storage that the caller
                                               // provides, with the size and alignment stated in
                                               // the definition. The destroy callback therefore
                                               // runs the destructor without freeing anything.
                                               new (self) Accumulator();
                                               ++liveInstances;
                                           },
                                           [](void* self) {
                                               static_cast<Accumulator*>(self)->~Accumulator();
                                               --liveInstances;
                                           },
                                           methods,
                                           3,
                                           accumulatorProperties,
                                           1};
    // The host's answer is passed on unchanged, so a refused definition makes the entry itself
    // report failure.
    return host->registerClass(host->context, &definition);
}

class PluginHostTest : public ::testing::Test {
protected:
    // The two variables outlive the fixture, so a spoiled version or signature would otherwise
    // make the next test's registration fail.
    void TearDown() override {
        versionToRegister = PAX_PLUGIN_INTERFACE_VERSION;
        addSignature = "Add(n as Integer)";
    }
    PluginHost m_host;
};

TEST_F(PluginHostTest, BindsMethodsByTheirExactSignatureText) {
    ASSERT_TRUE(m_host.runEntry(accumulatorEntry));
    const auto cls = m_host.findClass("Accumulator");
    ASSERT_NE(cls, nullptr);
    EXPECT_EQ(cls->interfaces(), "IAdder");
    EXPECT_EQ(m_host.findClass("accumulator"), nullptr);
    EXPECT_NE(cls->method("Add(n as Integer)"), nullptr);
    // Each text differs from the registered one in a small way: the case of a letter, a trailing
    // space, the parameter's name or a missing parameter. A lookup that normalised the text would
    // accept some of them.
    for (const char* near : {"Add(n as integer)", "Add(n As Integer)", "Add(n as Integer) ",
                             "Add(m as Integer)", "Add()"}) {
        EXPECT_EQ(cls->method(near), nullptr) << near;
    }
    EXPECT_EQ(cls->method("Echo(s as String) as String")->result, PluginValue::Kind::String);
}

TEST_F(PluginHostTest, InstancesCallThroughTheHostServices) {
    ASSERT_TRUE(m_host.runEntry(accumulatorEntry));
    {
        // The inner block ends the instance's life before the counter is checked for 0 below.
        PluginInstance instance(m_host.findClass("Accumulator"));
        EXPECT_EQ(liveInstances, 1);
        instance.call("Add(n as Integer)", {PluginValue::integer(40)});
        instance.call("Add(n as Integer)", {PluginValue::integer(2)});
        EXPECT_EQ(instance.get("Total").toInteger(), 42);
        // The length is given because the array would otherwise end at the zero byte, and the echo
        // would not show that all three bytes survive.
        const QByteArray binary("a\0b", 3);
        EXPECT_EQ(
            instance.call("Echo(s as String) as String", {PluginValue::string(binary)}).toBytes(),
            binary);
        EXPECT_EQ(
            instance
                .call("PathOf(f as FolderItem) as String", {PluginValue::folderItem("/tmp/été")})
                .toBytes(),
            QString("/tmp/été").toUtf8());
        // Wrong arguments and unknown names raise different exceptions: a wrong kind or count
        // gives invalid_argument, a method or property the class lacks gives out_of_range.
        EXPECT_THROW(instance.call("Add(n as Integer)", {PluginValue::string("x")}),
                     std::invalid_argument);
        EXPECT_THROW(instance.call("Add(n as Integer)", {}), std::invalid_argument);
        EXPECT_THROW(instance.call("Sub(n as Integer)", {}), std::out_of_range);
        EXPECT_THROW(instance.get("Count"), std::out_of_range);
    }
    EXPECT_EQ(liveInstances, 0);
}

TEST_F(PluginHostTest, RefusesOtherInterfaceVersionsAndUnreadableDefinitions) {
    struct Case {
        uint32_t version;
        const char* signature;
    };
    const Case cases[] = {
        {0x00020000, "Add(n as Integer)"},                            // another major version
        {PAX_PLUGIN_INTERFACE_VERSION + 1, "Add(n as Integer)"},      // a newer minor
        {PAX_PLUGIN_INTERFACE_VERSION, "Add(n as Number)"},           // unknown type
        {PAX_PLUGIN_INTERFACE_VERSION, "Add n as Integer"},           // no parentheses
        {PAX_PLUGIN_INTERFACE_VERSION, "Echo(s as String) as String"} // the same text twice
    };
    for (const Case& c : cases) {
        // A new host for each case makes sure a refusal comes from the definition itself and not
        // from a class of the same name registered earlier.
        PluginHost host;
        versionToRegister = c.version;
        // Replaces the first method's text alone. In the last case it becomes equal to the second
        // method's, so the definition holds one signature twice.
        addSignature = c.signature;
        QString error;
        EXPECT_FALSE(host.runEntry(accumulatorEntry, &error)) << c.signature;
        EXPECT_FALSE(error.isEmpty());
        EXPECT_EQ(host.findClass("Accumulator"), nullptr);
    }
}

TEST_F(PluginHostTest, RefusesASecondClassOfTheSameNameAndMissingLibraries) {
    ASSERT_TRUE(m_host.runEntry(accumulatorEntry));
    QString error;
    EXPECT_FALSE(m_host.runEntry(accumulatorEntry, &error));
    EXPECT_TRUE(error.contains("twice"));

    QTemporaryDir empty;
    // The folder is empty, so there is no library to find. The string still holds the message of
    // the refused registration, and the new one has to name the plug-in.
    EXPECT_FALSE(m_host.loadPlugin(empty.path(), "NoSuchPlugin", &error));
    EXPECT_TRUE(error.contains("NoSuchPlugin"));
}

} // namespace
} // namespace pax
