/*
 * Copies files and folder trees and finds the running program's place on disk. A copy request is
 * sorted by what the source is: a folder is first checked against the resolved destination and
 * then walked recursively, while a plain file goes straight to copyFile. One item's failure does
 * not stop a folder copy; it only turns the final result false.
 */
#include "platform/system/fileUtilities.h"

#include "core/reportFailures.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace pax::fileUtilities {

namespace {

QFile::Permissions copyPermissions(const QFileInfo& source) {
    // The mask keeps the owner, group and other bits and drops Qt's separate set for the current
    // user (0x0700). A source with mode 0666 thus gives a copy with 0664, as the write bit for
    // others is removed last.
    const QFile::Permissions ownerGroupOther(0x7077);
    return (source.permissions() & ownerGroupOther) & ~QFile::WriteOther;
}

bool copyFile(const QFileInfo& source, const QString& destination) {
    QString target = destination;
    // The full target name is needed here because QFile::copy does not accept a folder as its
    // target, and setPermissions must reach the new file, not the folder.
    if (QFileInfo(destination).isDir()) {
        target = QDir(destination).filePath(source.fileName());
    }
    return QFile::copy(source.filePath(), target) &&
           QFile::setPermissions(target, copyPermissions(source));
}

bool copyFolder(const QFileInfo& source, const QString& destination) {
    // Only a folder made here takes the source's permissions; one that exists keeps its own and is
    // merged into.
    if (!QFileInfo(destination).isDir() &&
        !(QDir().mkdir(destination) &&
          QFile::setPermissions(destination, copyPermissions(source)))) {
        return false;
    }
    const QFileInfoList items =
        QDir(source.filePath())
            .entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    bool copiedAll = true;
    for (const QFileInfo& item : items) {
        if (item.isSymLink() && item.isDir()) {
            copiedAll = false; // following it could copy without end
        } else if (item.isDir()) {
            // The call stands left of && so that it still runs after an earlier item failed.
            copiedAll = copyFolder(item, QDir(destination).filePath(item.fileName())) && copiedAll;
        } else {
            copiedAll = copyFile(item, destination) && copiedAll;
        }
    }
    return copiedAll;
}

// The path with every link of its existing part resolved, so two spellings of one place compare
// equal even before the place exists.
QString resolvedPath(const QString& path) {
    // For "/a/link/new/x", where link leads to "/b" and "new" does not exist, the loop collects
    // "/new/x" in rest and stops at "/a/link", which gives "/b/new/x".
    QFileInfo info(QDir::cleanPath(QFileInfo(path).absoluteFilePath()));
    QString rest;
    while (!info.exists() && !info.isRoot() && !info.fileName().isEmpty()) {
        rest = u'/' + info.fileName() + rest;
        info = QFileInfo(info.absolutePath());
    }
    return info.canonicalFilePath() + rest;
}

bool isInside(const QString& path, const QString& folder) {
    // The added slash keeps siblings apart: "/a/bc" is not inside "/a/b".
    return path == folder || path.startsWith(folder + u'/');
}

} // namespace

QString fileUtilsGetApplicationFile() {
    return reportFailures(QStringLiteral("fileUtilsGetApplicationFile"), QString(), [&] {
        return QCoreApplication::instance() ? QCoreApplication::applicationFilePath() : QString();
    });
}

QString fileUtilsGetApplicationFolder() {
    const QString file = fileUtilsGetApplicationFile();
    return file.isEmpty() ? QString() : QFileInfo(file).absolutePath();
}

bool fileUtilsCopyFileOrFolder(const QString& source, const QString& destination) {
    return reportFailures(QStringLiteral("fileUtilsCopyFileOrFolder"), false, [&] {
        const QFileInfo from(source);
        if (from.isDir()) {
            // This must come before copyFolder, which makes the destination before it lists the
            // source: copying "/a" to "/a/b" would find the new "b" in the list and descend
            // without end.
            if (isInside(resolvedPath(destination), from.canonicalFilePath())) {
                return false;
            }
            return copyFolder(from, destination);
        }
        return from.isFile() && copyFile(from, destination);
    });
}

} // namespace pax::fileUtilities
