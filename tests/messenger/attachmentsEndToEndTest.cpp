/*
 * Sends one message with two files and a folder from one node to another over loopback, then reads
 * the files back out of the bundle that arrived. Ann's attacher packs the items while the message
 * is made, and Bob's receiver records what comes in. The received catalogue then gives the offset,
 * length, encoding and name with which each file is cut from the bundle and compared with its
 * original. The test runs for compression on and off, each with a Linux and a macOS recipient,
 * because the recipient's platform decides between raw bytes and MacBinary.
 */
#include "macbinary/MacBinaryStream.h"
#include "messenger/TQenvelope.h"
#include "messenger/TQfileAttacher.h"
#include "messenger/attachmentStream.h"
#include "messenger/attachmentsCatalog.h"
#include "messenger/messengerLayer.h"
#include "net/TQserver.h"
#include "net/fileRef.h"
#include "platform/PluginHost.h"
#include "tests/messenger/AttachmentFiles.h"
#include "tests/net/LoopbackNode.h"
#include "tests/net/RecordingSenderClient.h"
#include "tests/net/ServerFakes.h"
#include "tests/net/SocketFakes.h"
#include "tests/node/NodeFixture.h"

namespace pax {
namespace {

using testing::eventually;

// A node listening on its own loopback address, in its own folder.
struct AttachingNode {
    AttachingNode(const QString& name, const QString& address, quint16 port, const QString& folder,
                  bool compress)
        : context(address) {
        context.machine->addAddress(address.toLatin1().constData(), "255.0.0.0");
        TQnodeParameters params = testing::nodeParameters(name, folder, port);
        params.useCompression = compress;
        node = std::make_unique<TQnode>(params, &client, context);
        server = TQserver::create(port, *node, false, false, factory, context.net);
        server->startListening();
    }
    ~AttachingNode() {
        // The listening side closes first, so that no new connection is handed to a node that is
        // already closing.
        server->close();
        node->close();
    }

    // Members are destroyed in reverse order, so the server goes before the node it serves, and
    // the node before the client and context it was built on. Keep this order when adding fields.
    testing::FakeNodeContext context;
    testing::FakeNodeClient client;
    std::unique_ptr<TQnode> node;
    testing::FakeServerFactory factory;
    std::shared_ptr<TQserver> server;
};

struct Mode {
    // Applies to both nodes, whereas platform is what Ann's list says about Bob.
    bool compress;
    const char* platform;
};

class AttachmentsEndToEndTest : public testing::AttachmentFolder,
                                public ::testing::WithParamInterface<Mode> {
protected:
    AttachmentsEndToEndTest() {
        net.restart(initializeMessengerLayer);
        QString error;
        // MacBinaryStream comes from a plugin. It has to be loaded before the test asks the host
        // for that class and passes it to the attacher.
        EXPECT_TRUE(host.loadPlugin(MACBINARY_PLUGIN_DIR, "MacBinaryCodec", &error));
    }

    // Decodes one "macbin" entry into a file and answers its path.
    QString decode(const QByteArray& entry, const QString& name) {
        MacBinaryStream decoder;
        // A MacBinary entry begins with a 128-byte header, which sets up the decoder; the bytes
        // after it are the file's data.
        decoder.DecodeConstructor(entry.left(128));
        decoder.SetDecodeDesitination(path(name));
        decoder.Decode(entry.mid(128));
        // The error is read after closing, so a failure while finishing the file is noticed as
        // well.
        decoder.Close();
        EXPECT_EQ(decoder.LastError(), 0);
        return path(name);
    }

    testing::NetLogCapture net;
    RecordingReportHost reports;
    PluginHost host;
};

TEST_P(AttachmentsEndToEndTest, TheReceiverReadsEveryFileBackFromTheBundle) {
    // Both nodes use this one port and are told apart by their loopback addresses.
    const quint16 port = testing::LoopbackNode::freePort();
    AttachingNode ann("Ann", "127.0.0.1", port, path("Ann"), GetParam().compress);
    AttachingNode bob("Bob", "127.0.0.2", port, path("Bob"), GetParam().compress);
    // Bob's platform is entered by hand before the message is made, because the encoding of the
    // entries depends on it.
    ann.node->destinationList()->addTCPIP("Bob", "127.0.0.2", true, GetParam().platform, "2.0.1",
                                          QString(), true);
    const auto receiver = std::make_shared<testing::RecordingReceiver>();
    bob.node->registerReceiverClient(receiver, "msg");

    const QString report = file("out/report.txt", 300000);
    const QString picture = file("out/picture.png", 777);
    file("out/Folder/inner.txt", 4000);
    MacFileInfo info;
    files.readInfo(report, &info);
    // Type, creator and creation date are not part of the file's bytes. They are set here so that
    // the macOS runs can show that MacBinary carries them across.
    info.finder.type = osTypeFromBytes("TEXT");
    info.finder.creator = osTypeFromBytes("ttxt");
    info.creationDate = 1000000000 + macDates::unixEpochOffset;
    ASSERT_EQ(files.writeInfo(report, info), 0);
    TQfileAttacher attacher(nullptr, {&files, nullptr, nullptr, host.findClass("MacBinaryStream"),
                                      &ann.context.fakeClock});
    for (const QString& item : {report, picture, path("out/Folder")}) {
        attacher.add(item);
    }
    const auto message = ann.node->makeIDMessage("m1", {"Bob"}, "files for you", &attacher);
    const auto client = std::make_shared<testing::RecordingSenderClient>();
    ann.node->sendMessage(*message, {"Bob"}, nullptr, client);
    ASSERT_TRUE(eventually([&] { return client->finished.size() == 1; }));
    EXPECT_EQ(client->finished.front().error, "");
    // This is checked without waiting: once the sender's client has been told of the end, the
    // receiver must already have its message.
    ASSERT_EQ(receiver->calls.size(), 1u);

    const TQmessage& received = *receiver->calls.front().message;
    EXPECT_EQ(received.get("attachmentNames").toText(), "report.txt, picture.png, Folder");
    const auto catalog = received.get("encsCat").objectAs<attachmentsCatalog>();
    const auto bundle = received.get("encs").objectAs<fileRef>();
    ASSERT_NE(catalog, nullptr);
    ASSERT_NE(bundle, nullptr);
    // The envelope's enclosures figure is compared with the number of keys in the catalogue, not
    // with the number of attachments.
    EXPECT_EQ(TQenvelope(received, "s", 1, false).enclosures, catalog->catalog.len());
    EXPECT_EQ(catalog->catalog.defined("compressed"), GetParam().compress);

    const bool mac = QString(GetParam().platform).startsWith("mac");
    attachmentStream in(bundle->path(), catalog->catalog.defined("compressed"), false);
    // Attaching a folder adds an entry for the folder and one for the file in it. The folder is
    // entry 2 and has no bytes to compare, so the list goes from 1 to 3.
    const QList<std::pair<int, QString>> entries = {
        {0, report}, {1, picture}, {3, path("out/Folder/inner.txt")}};
    for (const auto& [entry, original] : entries) {
        const QString n = QString::number(entry);
        EXPECT_EQ(catalog->catalog.get("encoding" + n).toText(), mac ? "macbin" : "none");
        in.setPosition(catalog->catalog.get("offset" + n).toText().toLongLong());
        // The stream was told whether the bundle is compressed, so the bytes read here are already
        // expanded in either mode.
        const QByteArray bytes =
            in.read(catalog->catalog.get("bundle_len" + n).toText().toLongLong());
        const QString name = attachmentsCatalog::unpackName(catalog->getFileName(n));
        EXPECT_EQ(name, QFileInfo(original).fileName());
        // The prefix marks the decoded copies, which land in the fixture's folder while the
        // originals stay in "out". A raw entry needs no file, as its bytes are compared directly.
        const QString unpacked = mac ? decode(bytes, "in-" + name) : QString();
        EXPECT_EQ(mac ? contents(unpacked) : bytes, contents(original)) << name.toStdString();
        if (mac && entry == 0) {
            MacFileInfo back;
            files.readInfo(unpacked, &back);
            EXPECT_EQ(back.finder.type, info.finder.type);
            EXPECT_EQ(back.finder.creator, info.finder.creator);
            EXPECT_EQ(back.creationDate, info.creationDate);
        }
    }
    EXPECT_TRUE(reports.shownReports.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Bundles, AttachmentsEndToEndTest,
                         ::testing::Values(Mode{false, "linux"}, Mode{true, "linux"},
                                           Mode{false, "macOS"}, Mode{true, "macOS"}),
                         [](const ::testing::TestParamInfo<Mode>& info) {
                             // Test names must be unique and hold only letters and digits here, so
                             // the mode is spelled out: compression to macOS gives
                             // "CompressedMacBinary".
                             return std::string(info.param.compress ? "Compressed" : "Plain") +
                                    (QString(info.param.platform).startsWith("mac") ? "MacBinary"
                                                                                    : "Raw");
                         });

} // namespace
} // namespace pax
