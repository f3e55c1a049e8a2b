/*
 * Checks how a list of attached files becomes one bundle file and a catalog that says where each
 * file lies in it. Tests create real files in a temporary folder, add them to an attacher, call
 * bundleAttachments() and read the catalog's numbered keys, with entry n described by encoding,
 * offset and bundle_len followed by n. Recorded alerts, progress calls and captions show what the
 * user would have seen. When bundling fails the returned bundle is null, and the attachments
 * folder must be left empty.
 */
#include "messenger/TQfileAttacher.h"
#include "messenger/attachmentStream.h"
#include "messenger/attachmentsCatalog.h"
#include "net/TQtransferProgress.h"
#include "net/fileRef.h"
#include "net/progress.h"
#include "platform/PluginHost.h"
#include "tests/messenger/AttacherFakes.h"
#include "tests/messenger/AttachmentFiles.h"
#include "tests/net/ProgressFakes.h"
#include "tests/support/FakeClock.h"

namespace pax {
namespace {

using testing::AttachmentFolder;

// Tells whether the writer asked if compressing pays.
class CountingAttacher : public TQfileAttacher {
public:
    using TQfileAttacher::TQfileAttacher;
    bool shouldCompress() override {
        // Counts the question and passes the real answer on, so bundling behaves as it would
        // without the counter.
        ++asked;
        return TQfileAttacher::shouldCompress();
    }
    int asked = 0;
};

class BundleTest : public AttachmentFolder {
protected:
    // Static and returning by value so that it can initialise the host member before the rest of
    // the fixture exists. Loading is checked with EXPECT_TRUE since an ASSERT cannot stand in a
    // function with a result.
    static PluginHost withCodec() {
        PluginHost host;
        QString error;
        EXPECT_TRUE(host.loadPlugin(MACBINARY_PLUGIN_DIR, "MacBinaryCodec", &error))
            << error.toStdString();
        return host;
    }
    attacherContext context() {
        // Hands out pointers to fixture members, so an attacher made from this must not outlive
        // the test. The stream class is looked up by name in the loaded plugin.
        return {&files, &icons, &alerts, host.findClass("MacBinaryStream"), &clock};
    }
    QString value(const attachmentsCatalog& catalog, const QString& key) {
        return catalog.catalog.get(key).toText();
    }
    // Null when the bundle carries no catalog or one of another type.
    std::shared_ptr<attachmentsCatalog> catalogOf(const TQattachments& bundle) {
        return std::dynamic_pointer_cast<attachmentsCatalog>(bundle.catalog);
    }
    QStringList bundleFiles() {
        // Hidden files are listed too, so a leftover with a leading dot would also make the "no
        // bundle" checks fail.
        return QDir(path("attachments")).entryList(QDir::Files | QDir::Hidden);
    }
    // The entry's bytes as the bundle holds them at its offset and length.
    QByteArray entryBytes(const TQattachments& bundle, int entry) {
        const auto catalog = catalogOf(bundle);
        // The catalog's own compressed key tells the stream how to read, so the same helper serves
        // plain and compressed bundles.
        attachmentStream in(bundle.bundle->path(), catalog->catalog.defined("compressed"), false);
        in.setPosition(value(*catalog, "offset" + QString::number(entry)).toLongLong());
        return in.read(value(*catalog, "bundle_len" + QString::number(entry)).toLongLong());
    }

    PluginHost host = withCodec();
    FakeClock clock;
    testing::RecordingAlerts alerts;
    testing::RecordingAttacherProgress progressCalls;
    // Must stay the last member: context() takes the addresses of the clock and alerts and asks
    // the host for its class, so these have to be constructed first.
    CountingAttacher attacher{&progressCalls, context()};
};

TEST_F(BundleTest, FilesLieBackToBackAtTheirOffsets) {
    attacher.add(file("a.txt", 100));
    file("F/b.bin", 50);
    file("F/c.bin", 30);
    attacher.add(path("F"));
    const TQattachments bundle = attacher.bundleAttachments(path("attachments"), false, "none");
    ASSERT_TRUE(bundle.bundle);
    const auto catalog = catalogOf(bundle);
    EXPECT_EQ(bundle.bundle->length(), 180);
    EXPECT_EQ(attacher.asked, 0) << "compress off never asks";
    EXPECT_FALSE(catalog->catalog.defined("compressed"));
    // Entry 1 is the folder F itself, which is why the numbers jump from 0 to 2. The offsets add
    // up the lengths before them: 0, then 100, then 100 + 50 = 150, and 150 + 30 gives the
    // bundle's 180.
    const QList<std::tuple<int, const char*, const char*>> keys = {
        {0, "0", "100"}, {2, "100", "50"}, {3, "150", "30"}};
    for (const auto& [entry, offset, length] : keys) {
        const QString n = QString::number(entry);
        EXPECT_EQ(value(*catalog, "encoding" + n), "none");
        EXPECT_EQ(value(*catalog, "offset" + n), offset);
        EXPECT_EQ(value(*catalog, "bundle_len" + n), length);
    }
    EXPECT_FALSE(catalog->catalog.defined("offset1")) << "a folder has no bytes";
    EXPECT_EQ(entryBytes(bundle, 2), bytes(50));
    // The folder gets no item call, as there is nothing of it to copy.
    EXPECT_EQ(progressCalls.calls, QStringList({"starting Attaching Files", "item Attaching: a.txt",
                                                "length 100", "item Attaching: b.bin", "length 50",
                                                "item Attaching: c.bin", "length 30", "finished"}));
    EXPECT_TRUE(alerts.shown.isEmpty());
}

TEST_F(BundleTest, MacBinaryEntriesTakeWholeBlocks) {
    attacher.add(file("a.txt", 100));
    attacher.add(file("b.txt", 1000));
    const TQattachments bundle = attacher.bundleAttachments(path("attachments"), false, "macbin");
    ASSERT_TRUE(bundle.bundle);
    const auto catalog = catalogOf(bundle);
    for (const char* entry : {"0", "1"}) {
        EXPECT_EQ(value(*catalog, QString("encoding") + entry), "macbin");
        const qint64 length = value(*catalog, QString("bundle_len") + entry).toLongLong();
        // MacBinary puts a 128-byte header before the data and pads the data to whole 128-byte
        // blocks. The 100-byte file therefore needs at least 256 bytes and the 1000-byte file at
        // least 128 + 1024 = 1152.
        EXPECT_GT(length, 128);
        EXPECT_EQ(length % 128, 0);
    }
    EXPECT_EQ(bundle.bundle->length(), value(*catalog, "bundle_len0").toLongLong() +
                                           value(*catalog, "bundle_len1").toLongLong());
    // Without a stream class the request for macbin falls back to plain copying, and the catalog
    // must say so or a receiver would decode the wrong way.
    TQfileAttacher withoutCodec(nullptr, {&files, &icons, &alerts, nullptr, &clock});
    withoutCodec.add(path("a.txt"));
    const auto plain = withoutCodec.bundleAttachments(path("attachments"), false, "macbin");
    EXPECT_EQ(value(*catalogOf(plain), "encoding0"), "none");
}

TEST_F(BundleTest, CompressingIsChosenOnlyWhenItPays) {
    struct Case {
        qint64 text;
        QString archiveName;
        qint64 archive;
        bool compress;
    };
    // A lone text file is compressed from 250001 bytes up. Next to 300000 bytes of text, an
    // archive of 500000 still allows compressing and one of 600000 does not. An archive is known
    // by its extension in either letter case, or by its creator code; the name "zip" without a dot
    // is no extension.
    const QList<Case> cases = {
        {300000, "a.zip", 500000, true},
        {300000, "a.zip", 600000, false},
        {250000, "", 0, false},
        {250001, "", 0, true},
        {300000, "report.ZIP", 600000, false},
        {300000, "zip", 600000, true},
        {300000, "stuffed", 600000, false}, // its creator is SIT!
    };
    for (const Case& each : cases) {
        QTemporaryDir dir;
        // A fresh attacher for each case, so neither its list nor its asked count carries over.
        CountingAttacher one(nullptr, context());
        const QString text = QDir(dir.path()).filePath("text");
        // Opening for writing creates the file, and the temporary object closes it at the end of
        // the statement. resize() then gives it its length without writing any data.
        QFile(text).open(QIODevice::WriteOnly);
        QFile(text).resize(each.text);
        one.add(text);
        if (each.archive > 0) {
            const QString archive = QDir(dir.path()).filePath(each.archiveName);
            QFile(archive).open(QIODevice::WriteOnly);
            QFile(archive).resize(each.archive);
            if (each.archiveName == "stuffed") {
                MacFileInfo info;
                files.readInfo(archive, &info);
                info.finder.creator = osTypeFromBytes("SIT!");
                files.writeInfo(archive, info);
            }
            one.add(archive);
        }
        const auto bundle = one.bundleAttachments(path("attachments"), true, "none");
        ASSERT_TRUE(bundle.bundle);
        // The question is put once for the whole bundle, not once per file.
        EXPECT_EQ(one.asked, 1);
        EXPECT_EQ(catalogOf(bundle)->catalog.defined("compressed"), each.compress)
            << each.text << " " << each.archiveName.toStdString();
    }
}

TEST_F(BundleTest, ACompressedBundleGivesEveryFileBackAtItsOffset) {
    FakeBar bar;
    FakeCaption caption;
    TQtransferProgress transfers(std::make_unique<progress>(nullptr, 10, &bar), &caption);
    transfers.setCaption("before");
    attacher.transferProgress = &transfers;
    QStringList captions;
    // Samples the caption as an item begins, before that item has changed it. That is why the
    // first sample is still "before" and the second shows a.txt.
    progressCalls.onItem = [&] { captions.append(caption.text()); };
    attacher.add(file("a.txt", 300000));
    attacher.add(file("b.txt", 1234));
    const TQattachments bundle = attacher.bundleAttachments(path("attachments"), true, "none");
    ASSERT_TRUE(bundle.bundle);
    EXPECT_EQ(value(*catalogOf(bundle), "compressed"), "1");
    // 301234 is the sum of the two files, 300000 + 1234, so the bundle must be smaller than its
    // contents.
    EXPECT_LT(bundle.bundle->length(), 301234);
    EXPECT_EQ(entryBytes(bundle, 0), bytes(300000));
    EXPECT_EQ(entryBytes(bundle, 1), bytes(1234));
    EXPECT_EQ(captions, QStringList({"before", "Compressing: a.txt"}));
    // The caption set before bundling has to be back afterwards.
    EXPECT_EQ(caption.text(), "before");
    EXPECT_EQ(transfers.total(), 0) << "the item is gone";
}

TEST_F(BundleTest, AMissingFileOrACancelLeavesNoBundle) {
    attacher.add(file("a.txt", 10));
    attacher.add(file("b.txt", 10));
    attacher.add(file("c.txt", 10));
    // Stops at b.txt, when a.txt has already been handled. The half-made bundle must be deleted,
    // and as the user asked for the stop there is no alert.
    progressCalls.cancelAtItem = 2;
    EXPECT_FALSE(attacher.bundleAttachments(path("attachments"), false, "none").bundle);
    EXPECT_EQ(progressCalls.calls.last(), "finished");
    EXPECT_TRUE(bundleFiles().isEmpty());
    EXPECT_TRUE(alerts.shown.isEmpty());

    progressCalls.calls.clear();
    ASSERT_TRUE(QFile::remove(path("b.txt")));
    EXPECT_FALSE(attacher.bundleAttachments(path("attachments"), false, "none").bundle);
    EXPECT_EQ(alerts.shown,
              QStringList({"2 A file was unable to be found during the attachment process!"}));
    // No item call appears, so the missing file is noticed before any copying starts. The cancel
    // setting from above is still in place but is not reached.
    EXPECT_EQ(progressCalls.calls, QStringList({"starting Attaching Files", "finished"}));
    EXPECT_TRUE(bundleFiles().isEmpty());

    TQfileAttacher empty(&progressCalls, context());
    progressCalls.calls.clear();
    EXPECT_FALSE(empty.bundleAttachments(path("attachments"), false, "none").bundle);
    // An empty list ends at once, without even opening the progress display.
    EXPECT_TRUE(progressCalls.calls.isEmpty());
}

TEST_F(BundleTest, FilesOfTwoGigabytesAreRefusedInsteadOfWrapping) {
    const QString huge = path("huge");
    QFile(huge).open(QIODevice::WriteOnly);
    // The file has exactly sizeLimit bytes and must be refused, so the largest size accepted lies
    // below the limit.
    ASSERT_TRUE(QFile(huge).resize(TQfileAttacher::sizeLimit)); // sparse: takes no disk
    attacher.add(huge);
    EXPECT_FALSE(attacher.bundleAttachments(path("attachments"), false, "none").bundle);
    ASSERT_EQ(alerts.shown.size(), 1);
    EXPECT_TRUE(alerts.shown.front().contains("too large"));
    EXPECT_TRUE(bundleFiles().isEmpty());
}

} // namespace
} // namespace pax
