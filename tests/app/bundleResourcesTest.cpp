/*
 * Checks how pictures and the status sound are loaded from a resource folder. Pictures are read at
 * first use and then shared, and white becomes transparent in some of them; the sound is copied
 * once to a private file whose path is returned. The two treat a missing file differently: a
 * picture is looked for again at the next call, while a missing sound stays missing for the life
 * of the object. Most tests use temporary folders, and the last one uses the resources compiled
 * into the program.
 */
#include "app/bundleResources.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace pax {
namespace {

using accessor = std::function<std::shared_ptr<const QImage>(bundleResources&)>;

// Ties a file name to the method that must read it. The member function pointer becomes a
// std::function that takes the bundleResources object as its argument.
struct pictureCase {
    const char* file;
    accessor get;
    bool whiteTransparent;
};

const std::vector<pictureCase> kPictures = {
    {"logoBig.pct", &bundleResources::logoBig, true},
    {"logoSmall.pct", &bundleResources::logoSmall, true},
    {"Icon_lock.gif", &bundleResources::Iconlock, true},
    {"AboutBox.pct", &bundleResources::AboutBox, false},
    {"destOn.pct", &bundleResources::destOn, false},
    {"destOff.pct", &bundleResources::destOff, false},
    {"destDash.pct", &bundleResources::destDash, false},
};

// Fully opaque, as its top byte is FF. PNG loses nothing, so the pixel can be compared exactly
// after loading.
constexpr QRgb kRed = 0xFFC00000u;
constexpr auto kOthers = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                         QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;

// A white pixel beside a red one, as a PNG whatever the file name says.
void writeTwoPixelPicture(const QString& path) {
    // This format stores no alpha, so any transparency found later was added by the loader.
    QImage image(2, 1, QImage::Format_RGB32);
    image.setPixel(0, 0, qRgb(255, 255, 255));
    image.setPixel(1, 0, kRed);
    ASSERT_TRUE(image.save(path, "PNG"));
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// A file that cannot be opened gives an empty array, the same as an empty file.
QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class BundleResources : public ::testing::Test {
protected:
    QString rootFile(const char* name) const { return QDir(root.path()).filePath(name); }
    QString soundFolder() const { return QDir(home.path()).filePath("sounds"); }

    QTemporaryDir root;
    QTemporaryDir home;
    // Must stay below root and home: members are initialised in the order of declaration, and this
    // one uses both paths. The sounds folder itself is not made here.
    bundleResources resources{root.path(), soundFolder()};
};

TEST_F(BundleResources, PicturesAreReadByContentKeptAndWhiteIsClearOnlyInTheLogosAndLock) {
    for (const pictureCase& picture : kPictures) {
        writeTwoPixelPicture(rootFile(picture.file));
    }
    for (const pictureCase& picture : kPictures) {
        SCOPED_TRACE(picture.file);
        const auto image = picture.get(resources);
        ASSERT_TRUE(image);
        // Comparing addresses shows that the second call returns the same image and does not read
        // the file again.
        EXPECT_EQ(image.get(), picture.get(resources).get());
        // For the white pixel, logoBig must give alpha 0 and AboutBox 255. The red pixel stays
        // opaque in each picture.
        EXPECT_EQ(qAlpha(image->pixel(0, 0)), picture.whiteTransparent ? 0 : 255);
        EXPECT_EQ(image->pixel(1, 0), kRed);
    }
}

TEST_F(BundleResources, AMissingPictureIsTakenOnceInPlaceAndNoPictureGivesNull) {
    EXPECT_FALSE(resources.logoBig());
    // The call above returned null, but that result is not kept: once the file is there, the next
    // call reads it.
    writeTwoPixelPicture(rootFile("logoBig.pct"));
    const auto image = resources.logoBig();
    ASSERT_TRUE(image);
    EXPECT_EQ(qAlpha(image->pixel(0, 0)), 0);
    QFile::remove(rootFile("logoBig.pct"));
    EXPECT_EQ(resources.logoBig().get(), image.get()); // kept for the run

    // A file that exists but cannot be decoded gives null, like a missing one.
    writeFile(rootFile("destOn.pct"), "not a picture");
    EXPECT_FALSE(resources.destOn());
}

TEST_F(BundleResources, TheSoundIsWrittenOnceToAPrivateFile) {
    const QByteArray bytes("RIFF....WAVEfmt sound bytes");
    writeFile(rootFile("PaxtellStatusChange.wav"), bytes);
    const QString path = resources.PaxtellStatusChange();
    EXPECT_EQ(path, QDir(soundFolder()).filePath("PaxtellStatusChange.wav"));
    EXPECT_EQ(readFile(path), bytes);
    // The folder is checked as well as the file, since both are made by the call.
    for (const QString& made : {path, soundFolder()}) {
        EXPECT_EQ(QFileInfo(made).permissions() & kOthers, QFileDevice::Permissions())
            << qPrintable(made);
    }

    // Removing the copy shows whether the next call writes again. It must return the remembered
    // path and leave the file missing.
    QFile::remove(path);
    EXPECT_EQ(resources.PaxtellStatusChange(), path);
    EXPECT_FALSE(QFileInfo::exists(path)); // written once, not at every call
}

TEST_F(BundleResources, ASoundMissingAtTheFirstCallStaysMissingForTheRun) {
    EXPECT_TRUE(resources.PaxtellStatusChange().isEmpty());
    // The file arrives after the first call and must be ignored. The sounds folder is not created
    // either, as there was nothing to write.
    writeFile(rootFile("PaxtellStatusChange.wav"), "RIFF....WAVE");
    EXPECT_TRUE(resources.PaxtellStatusChange().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(soundFolder()));
}

TEST(BundleResourcesCompiledIn, TheProgramsOwnPicturesAndSoundAreAllThere) {
    QTemporaryDir home;
    const QString soundFolder = QDir(home.path()).filePath("sounds");
    // A path that begins with ":/" names Qt resources built into the program, which QFile reads
    // like ordinary files.
    bundleResources resources(QStringLiteral(":/resources"), soundFolder);
    for (const pictureCase& picture : kPictures) {
        SCOPED_TRACE(picture.file);
        const auto image = picture.get(resources);
        ASSERT_TRUE(image);
        EXPECT_FALSE(image->isNull());
    }
    const QString sound = resources.PaxtellStatusChange();
    ASSERT_FALSE(sound.isEmpty());
    const QByteArray bytes = readFile(sound);
    EXPECT_TRUE(bytes.startsWith("RIFF"));
    // The private copy must match the built-in sound byte for byte, not just begin with the same
    // header.
    EXPECT_EQ(bytes, readFile(QStringLiteral(":/resources/PaxtellStatusChange.wav")));
}

} // namespace
} // namespace pax
