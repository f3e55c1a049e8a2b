/*
 * Drives the MacBinaryStream class through the plug-in host, as a script would, instead of calling
 * the C++ object. The fixture loads the plug-in and looks up the class; a test then makes a
 * PluginInstance, calls a constructor by its signature text, and passes arguments and results as
 * PluginValue. Encoding is compared with a stream used directly, and decoding with the files that
 * were encoded. A decoder needs its header first, then a destination, then the body, and Close
 * before the files are read back.
 */
#include "MacFileFixture.h"

#include "platform/PluginHost.h"
#include "platform/PluginInstance.h"

namespace pax {
namespace {

// The signatures under which the methods are registered, in registration order. Tests pick calls
// by index, so moving an entry changes which method they call. The adjacent literals of the long
// constructor join into one entry, index 2, which makes Encode index 5 and the two destination
// setters 8 and 9.
const QStringList methodTexts = {
    "Constructor(source as FolderItem)",
    "Constructor(sourceDF as FolderItem,sourceRF as FolderItem)",
    "Constructor(sourceDF as FolderItem,sourceRF as FolderItem,macCreator as String,"
    "macType as String,finderFlagsHi as Integer,finderFlagsLow as Integer,"
    "extendedFinderFlags as Integer)",
    "Constructor(macBinaryHeader as String)",
    "Close()",
    "Encode(count as Integer) as String",
    "Read(count as Integer) as String",
    "LastError() as Integer",
    "SetDecodeDesitination(dst as FolderItem)",
    "SetDecodeDesitination(dstDF as FolderItem,dstRF as FolderItem)",
    "Decode(data as String)",
    "Write(data as String)",
    "EOF() as Boolean",
};

class MacBinaryPluginTest : public MacFileFixture {
protected:
    void SetUp() override {
        QString error;
        // A failed assertion here keeps the test body from running, so m_class is not null in the
        // tests.
        ASSERT_TRUE(m_host.loadPlugin(MACBINARY_PLUGIN_DIR, "MacBinaryCodec", &error))
            << error.toStdString();
        m_class = m_host.findClass("MacBinaryStream");
        ASSERT_NE(m_class, nullptr);
    }

    // Drains an already constructed stream by calling Encode or Read until EOF, then closes it.
    // The caller can still ask for LastError afterwards.
    static QByteArray encodeThroughHost(PluginInstance& stream, const QString& readOrEncode) {
        QByteArray all;
        const QString signature = readOrEncode + "(count as Integer) as String";
        while (!stream.call("EOF() as Boolean").toBoolean()) {
            all += stream.call(signature, {PluginValue::integer(2048)}).toBytes();
        }
        stream.call("Close()");
        return all;
    }

    PluginHost m_host;
    // Declared after the host, so this reference is released before the host is destroyed.
    std::shared_ptr<const PluginClass> m_class;
};

TEST_F(MacBinaryPluginTest, RegistersTheClassUnderItsExactTexts) {
    EXPECT_EQ(m_class->interfaces(), "IBinaryStreamReader,IBinaryStreamWriter");
    // Compares the whole list, so a missing, extra or reordered method fails too.
    EXPECT_EQ(m_class->signatures(), methodTexts);
    for (const char* name :
         {"Length", "OriginalFileName", "OriginalDFLength", "OriginalRFLength"}) {
        EXPECT_NE(m_class->property(name), nullptr) << name;
    }
    EXPECT_EQ(m_class->property("OriginalFileName")->type, PluginValue::Kind::String);
    // Lookup is by literal text: a lower-case "string", a lower-case "item" or another spelling
    // finds nothing.
    EXPECT_EQ(m_class->method("Encode(count as Integer) as string"), nullptr);
    EXPECT_EQ(m_class->method("Constructor(source as Folderitem)"), nullptr);
    EXPECT_EQ(m_class->method("SetDecodeDestination(dst as FolderItem)"), nullptr);
    EXPECT_EQ(m_class->method("EOF() as Boolean")->result, PluginValue::Kind::Boolean);
}

TEST_F(MacBinaryPluginTest, EncodesThroughTheHostAsItDoesDirectly) {
    MacFileContents contents{pattern(5000), pattern(3000, 4), {}, "a comment"};
    contents.info.finder = {0x54455854, 0x74747874, 0x0102, 1, 2, 3};
    const QString file = writeMacFile("Notes", contents);
    MacBinaryStream direct;
    direct.EncodeConstructor(file);
    const QByteArray expected = encodeAll(direct, 2048);

    // Encode and Read are two names for one operation. Each gets a fresh instance, because a
    // drained stream has nothing left to give.
    for (const QString& name : {QString("Encode"), QString("Read")}) {
        PluginInstance stream(m_class);
        stream.call(methodTexts[0], {PluginValue::folderItem(file)});
        EXPECT_EQ(stream.get("Length").toInteger(), expected.size());
        EXPECT_EQ(stream.get("OriginalFileName").toBytes(), "Notes");
        EXPECT_EQ(stream.get("OriginalDFLength").toInteger(), 5000);
        EXPECT_EQ(stream.get("OriginalRFLength").toInteger(), 3000);
        EXPECT_EQ(encodeThroughHost(stream, name), expected);
        EXPECT_EQ(stream.call("LastError() as Integer").toInteger(), 0);
    }
}

TEST_F(MacBinaryPluginTest, TheOtherConstructorsTakeTheirArguments) {
    const QString file = writeMacFile("data", {"abc", {}, {}, {}});
    const QString resource = writeMacFile("res", {pattern(10), {}, {}, {}});
    PluginInstance three(m_class);
    // Creator precedes type in the arguments but follows it in the header. Of 0x1FF only the low
    // byte, 0xFF, reaches the flags byte at offset 73.
    three.call(methodTexts[2],
               {PluginValue::folderItem(file), PluginValue::folderItem(resource),
                PluginValue::string("ttxt"), PluginValue::string("TEXT"),
                PluginValue::integer(0x1FF), PluginValue::integer(2), PluginValue::integer(3)});
    // Even a count of 1 returns the whole header, so one call is enough to read offsets 65 to 73.
    const QByteArray header = three.call(methodTexts[5], {PluginValue::integer(1)}).toBytes();
    EXPECT_EQ(header.mid(65, 8), "TEXTttxt");
    EXPECT_EQ(header[73], '\xFF');
    // The length is that of the second file's data fork, which stands in for the resource fork.
    EXPECT_EQ(three.get("OriginalRFLength").toInteger(), 10);

    PluginInstance two(m_class);
    two.call(methodTexts[1], {PluginValue::folderItem(file), PluginValue::folderItem(resource)});
    EXPECT_EQ(two.get("OriginalRFLength").toInteger(), 10);

    PluginInstance none(m_class);
    none.call(methodTexts[0], {PluginValue::folderItem(QString())});
    EXPECT_EQ(none.call("LastError() as Integer").toInteger(), MacBinaryStream::noSource);
    EXPECT_TRUE(none.call("EOF() as Boolean").toBoolean());
}

TEST_F(MacBinaryPluginTest, DecodesThroughTheHost) {
    MacFileContents contents{pattern(3000), pattern(1000, 2), {}, "note"};
    contents.info.finder = {0x54455854, 0x74747874, 0x0100, 0, 0, 0};
    MacBinaryStream encoder;
    encoder.EncodeConstructor(writeMacFile("Letter", contents));
    const QByteArray stream = encodeAll(encoder, 2048);

    // Decode and Write must restore the same file, so each writes to a destination of its own.
    for (const QString& name : {QString("Decode"), QString("Write")}) {
        const QString destination = path(name);
        PluginInstance decoder(m_class);
        // The header alone, exactly 128 bytes, is enough to answer the name and fork lengths
        // before a destination is set.
        decoder.call(methodTexts[3], {PluginValue::string(stream.left(128))});
        EXPECT_EQ(decoder.call("LastError() as Integer").toInteger(), 0);
        EXPECT_EQ(decoder.get("OriginalFileName").toBytes(), "Letter");
        EXPECT_EQ(decoder.get("OriginalDFLength").toInteger(), 3000);
        EXPECT_EQ(decoder.get("Length").toInteger(), 0);
        decoder.call(methodTexts[8], {PluginValue::folderItem(destination)});
        // Pieces of 1000 bytes do not line up with the sections. The data section is 3072 bytes
        // long, so the fourth piece begins with 72 bytes of padding and goes on with 928 resource
        // bytes; the fifth holds the last 72, their padding and the comment.
        for (qint64 at = 128; at < stream.size(); at += 1000) {
            decoder.call(name + "(data as String)", {PluginValue::string(stream.mid(at, 1000))});
        }
        // The end is reached by the body bytes alone, before Close.
        EXPECT_TRUE(decoder.call("EOF() as Boolean").toBoolean());
        decoder.call("Close()");
        EXPECT_EQ(decoder.call("LastError() as Integer").toInteger(), 0);
        const MacFileContents back = readMacFile(destination);
        EXPECT_EQ(back.data, contents.data);
        EXPECT_EQ(back.resource, contents.resource);
        EXPECT_EQ(back.comment, contents.comment);
        EXPECT_EQ(back.info.finder, contents.info.finder);
    }

    PluginInstance twoDestinations(m_class);
    twoDestinations.call(methodTexts[3], {PluginValue::string(stream.left(128))});
    twoDestinations.call(
        methodTexts[9], {PluginValue::folderItem(path("df")), PluginValue::folderItem(path("rf"))});
    // The whole body in one call, so a single write must cross every section. The resource bytes
    // then land in the data fork of the second file.
    twoDestinations.call("Write(data as String)", {PluginValue::string(stream.mid(128))});
    twoDestinations.call("Close()");
    EXPECT_EQ(readMacFile(path("rf")).data, contents.resource);

    PluginInstance noDestination(m_class);
    noDestination.call(methodTexts[3], {PluginValue::string(stream.left(128))});
    // An empty destination is reported at once, before any data is written.
    noDestination.call(methodTexts[8], {PluginValue::folderItem(QString())});
    EXPECT_EQ(noDestination.call("LastError() as Integer").toInteger(),
              MacBinaryStream::noDestination);
}

} // namespace
} // namespace pax
