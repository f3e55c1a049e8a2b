#include "platform/AtomicFileWriter.h"

#include <QFileInfo>
#include <QSaveFile>

namespace pax {

namespace {

constexpr QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

} // namespace

QFileDevice::Permissions AtomicFileWriter::modeFor(const QString& path) const {
    QFileDevice::Permissions mode = kOwnerOnly;
    if (m_sharing == Sharing::WithFolderGroup &&
        QFileInfo(QFileInfo(path).absolutePath()).permission(QFileDevice::WriteGroup)) {
        mode |= QFileDevice::ReadGroup | QFileDevice::WriteGroup;
    }
    return mode;
}

bool AtomicFileWriter::replaceFile(const QString& path, const QByteArray& bytes,
                                   const FileType& typeIfNew) {
    const bool isNew = !QFileInfo::exists(path);
    QSaveFile file(path);
    // Unbuffered: a write error that only shows when a buffer is flushed inside commit() goes
    // unnoticed there, and a cut-short file would replace the whole one.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        return false;
    }
    // The temporary file takes the mode it will keep, so the content is never readable by others.
    if (!file.setPermissions(modeFor(path)) || file.write(bytes) != bytes.size() || !file.flush() ||
        !file.commit()) {
        return false; // without commit QSaveFile removes its temporary file; the target stays
    }
    if (isNew) {
        FileTypes::tagNewFile(path, typeIfNew);
    }
    return true;
}

std::shared_ptr<FileWriter> defaultFileWriter() {
    static const auto writer = std::make_shared<AtomicFileWriter>();
    return writer;
}

} // namespace pax
