#include "node/sharedFileWriter.h"

#include <QFileInfo>
#include <QSaveFile>

namespace pax {

namespace {

QFileDevice::Permissions modeFor(const QString& path) {
    QFileDevice::Permissions mode = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    const QFileInfo folder(QFileInfo(path).absolutePath());
    if (folder.permission(QFileDevice::WriteGroup)) {
        mode |= QFileDevice::ReadGroup | QFileDevice::WriteGroup;
    }
    return mode;
}

} // namespace

bool sharedFileWriter::replaceFile(const QString& path, const QByteArray& bytes,
                                   const FileType& typeIfNew) {
    const bool isNew = !QFileInfo::exists(path);
    QSaveFile file(path);
    // Unbuffered, so a write error shows before commit and a cut-short file never replaces the
    // whole one; the mode is set before the first byte, so no other account reads it early.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        return false;
    }
    if (!file.setPermissions(modeFor(path)) || file.write(bytes) != bytes.size() || !file.flush() ||
        !file.commit()) {
        return false;
    }
    if (isNew) {
        FileTypes::tagNewFile(path, typeIfNew);
    }
    return true;
}

} // namespace pax
