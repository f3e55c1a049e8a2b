/*
 * Replaces a file so that its name leads to either the old content or the whole new one.
 * replaceFile fills a hidden temporary file beside the target, syncs it and renames it over the
 * target; a failure before the rename leaves the target as it was. The temporary name carries the
 * process id, by which removeStaleTemporaries spares the files of other running processes.
 */
#include "platform/AtomicFileWriter.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryFile>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <unistd.h>

namespace pax {

namespace {

constexpr QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
const QString kMarker = QStringLiteral(".pxtmp-");

const QRegularExpression& temporaryPattern() {
    static const QRegularExpression pattern(
        QStringLiteral("^\\..*\\.pxtmp-([0-9]+)-[A-Za-z0-9]+$"));
    return pattern;
}

// The longest file name, in UTF-8 bytes, that file systems take.
constexpr qsizetype kMaxNameBytes = 255;

QString temporaryTemplate(QString targetName) {
    // QTemporaryFile puts random characters in place of the XXXXXX. With process id 1234 the
    // suffix takes 18 bytes, which leaves 236 for the target's name.
    const QString suffix =
        kMarker + QString::number(QCoreApplication::applicationPid()) + QStringLiteral("-XXXXXX");
    // A target whose name is near the longest still gets a temporary file beside it.
    while (1 + targetName.toUtf8().size() + suffix.size() > kMaxNameBytes) {
        // A surrogate pair is dropped whole, since half of one is not valid text.
        targetName.chop(targetName.back().isLowSurrogate() && targetName.size() > 1 ? 2 : 1);
    }
    return u'.' + targetName + suffix;
}

bool processRuns(qint64 pid) {
    // kill would take 0 or a negative number as a process group. This process's own id counts as
    // not running, so removeStaleTemporaries must not run while this process is writing in the
    // same folder.
    if (pid <= 0 || pid == QCoreApplication::applicationPid()) {
        return false;
    }
    // EPERM: it runs under another account.
    return ::kill(pid_t(pid), 0) == 0 || errno == EPERM;
}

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
    const QFileInfo target(path);
    // Noted before the rename, after which the target exists in either case.
    const bool isNew = !target.exists();
    // Removed again by its destructor unless it became the target.
    QTemporaryFile file(target.dir().filePath(temporaryTemplate(target.fileName())));
    if (!file.open()) {
        return false;
    }
    reached(Step::Created);
    // The temporary file takes the mode it will keep, so the content is never readable by others.
    if (!file.setPermissions(modeFor(path)) || file.write(bytes) != bytes.size() || !file.flush()) {
        return false;
    }
    reached(Step::Written);
    // The content must be on disk before the rename, or a crash could leave the target's name on
    // an incomplete file.
    if (::fsync(file.handle()) != 0) {
        return false;
    }
    reached(Step::Synced);
    if (std::rename(QFile::encodeName(file.fileName()).constData(),
                    QFile::encodeName(target.absoluteFilePath()).constData()) != 0) {
        return false;
    }
    file.setAutoRemove(false);
    reached(Step::Renamed);
    if (isNew) {
        FileTypes::tagNewFile(path, typeIfNew);
    }
    return true;
}

bool AtomicFileWriter::isTemporaryName(const QString& fileName) {
    return fileName.startsWith(u'.') && fileName.contains(kMarker) &&
           temporaryPattern().match(fileName).hasMatch();
}

void AtomicFileWriter::removeStaleTemporaries(const QString& folder) {
    QDir dir(folder);
    // The names begin with a dot, so they are listed only with the Hidden filter.
    const QStringList names =
        dir.entryList({QStringLiteral(".*")}, QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& name : names) {
        const auto match = temporaryPattern().match(name);
        if (match.hasMatch() && !processRuns(match.captured(1).toLongLong())) {
            dir.remove(name);
        }
    }
}

std::shared_ptr<FileWriter> defaultFileWriter() {
    static const auto writer = std::make_shared<AtomicFileWriter>();
    return writer;
}

} // namespace pax
