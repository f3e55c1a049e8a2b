#include "app/bundleResources.h"

#include "platform/Files.h"

#include <QDir>
#include <QFile>
#include <QPainter>

// The compiled-in resources sit in a static library: nothing else names them, so the linker
// keeps them only when they are asked for by name.
static void registerCompiledInResources() {
    static bool registered = false;
    if (!registered) {
        registered = true;
        Q_INIT_RESOURCE(resources);
    }
}

namespace pax {
namespace {

struct pictureFile {
    const char* name;
    bool whiteTransparent;
};

// In the order of bundleResources::picture.
constexpr std::array<pictureFile, 7> kPictureFiles{{
    {"logoBig.pct", true},
    {"logoSmall.pct", true},
    {"Icon_lock.gif", true},
    {"AboutBox.pct", false},
    {"destOn.pct", false},
    {"destOff.pct", false},
    {"destDash.pct", false},
}};

const QString kSoundFile = QStringLiteral("PaxtellStatusChange.wav");

// The picture in the file, whatever its name says it is; null when there is none.
std::shared_ptr<const QImage> readPicture(const QString& path, bool whiteTransparent) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return nullptr;
    }
    QImage image = QImage::fromData(file.readAll());
    if (image.isNull()) {
        return nullptr;
    }
    if (whiteTransparent) {
        image = image.convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < image.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x) {
                if ((line[x] & RGB_MASK) == 0xFFFFFFu) {
                    line[x] = qRgba(255, 255, 255, 0);
                }
            }
        }
    }
    return std::make_shared<const QImage>(std::move(image));
}

} // namespace

bundleResources::bundleResources(QString root, QString soundFolder)
    : m_root(std::move(root)), m_soundFolder(std::move(soundFolder)) {
    registerCompiledInResources();
}

QImage bundleResources::programIcon(const QString& root) {
    registerCompiledInResources();
    return QImage(QDir(root).filePath(QStringLiteral("paxtell.png")));
}

QImage bundleResources::markedForAttention(const QImage& icon) {
    if (icon.isNull()) {
        return QImage();
    }
    QImage marked = icon.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&marked);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal side = marked.width() * 0.46;
    const qreal inset = side * 0.06;
    painter.setPen(QPen(Qt::white, side * 0.12));
    painter.setBrush(QColor(226, 62, 44));
    painter.drawEllipse(
        QRectF(marked.width() - side, 0, side, side).adjusted(inset, inset, -inset, -inset));
    painter.end();
    return marked;
}

QString bundleResources::PaxtellStatusChange() {
    if (!m_soundLooked) {
        // Marked first: a sound that is not there now is not looked for again in this run.
        m_soundLooked = true;
        m_soundPath = writeSoundFile();
    }
    return m_soundPath;
}

// The players play files, and the compiled-in sound is none: its bytes go to a file of this
// user's own, written whole or not at all.
QString bundleResources::writeSoundFile() const {
    QFile source(QDir(m_root).filePath(kSoundFile));
    if (m_soundFolder.isEmpty() || !source.open(QIODevice::ReadOnly)) {
        return QString();
    }
    const QByteArray bytes = source.readAll();
    const auto files = defaultFiles();
    const QString target = QDir(m_soundFolder).filePath(kSoundFile);
    if (bytes.isEmpty() || !files->makeFolder(m_soundFolder) ||
        !files->replaceFile(target, bytes, FileType::any())) {
        return QString();
    }
    return target;
}

std::shared_ptr<const QImage> bundleResources::cached(picture which) {
    const auto index = size_t(which);
    if (!m_pictures[index]) {
        const pictureFile& file = kPictureFiles[index];
        m_pictures[index] = readPicture(QDir(m_root).filePath(QString::fromLatin1(file.name)),
                                        file.whiteTransparent);
    }
    return m_pictures[index];
}

std::shared_ptr<const QImage> bundleResources::logoBig() {
    return cached(picture::logoBig);
}
std::shared_ptr<const QImage> bundleResources::logoSmall() {
    return cached(picture::logoSmall);
}
std::shared_ptr<const QImage> bundleResources::Iconlock() {
    return cached(picture::Iconlock);
}
std::shared_ptr<const QImage> bundleResources::AboutBox() {
    return cached(picture::AboutBox);
}
std::shared_ptr<const QImage> bundleResources::destOn() {
    return cached(picture::destOn);
}
std::shared_ptr<const QImage> bundleResources::destOff() {
    return cached(picture::destOff);
}
std::shared_ptr<const QImage> bundleResources::destDash() {
    return cached(picture::destDash);
}

} // namespace pax
