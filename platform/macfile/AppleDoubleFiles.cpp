/*
 * Answers each Mac file call by path, combining the file itself with what its sidecar records; the
 * object keeps nothing between calls. Metadata reads load the sidecar afresh. Metadata changes run
 * through one load, change and save cycle in rewriteSidecar(), which carries the resource fork
 * across. Forks are handed out by openReader() and openWriter(), and a written fork takes effect
 * only when its close() succeeds.
 */
#include "platform/macfile/AppleDoubleFiles.h"

#include "platform/macfile/FileForkReader.h"
#include "platform/macfile/MacResult.h"
#include "platform/macfile/ResourceForkWriter.h"
#include "platform/macfile/Sidecar.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <cerrno>
#include <sys/stat.h>

namespace pax {

namespace {

bool exists(const QString& path) {
    return QFileInfo::exists(path);
}

// Changes the sidecar's metadata and keeps its resource fork.
template <typename Change>
qint32 rewriteSidecar(const QString& path, Change change) {
    // Without this test, a change to a missing file would leave a sidecar with no file beside it.
    if (!exists(path)) {
        return macResult::fnfErr;
    }
    AppleDoubleContents contents;
    // The result can be ignored: load() resets contents first, so a file without a sidecar starts
    // from the defaults.
    sidecar::load(path, &contents);
    change(&contents);
    QFile old(sidecar::pathFor(path));
    // The old sidecar is the source save() copies the fork from while it builds the new one. With
    // no fork to copy there may be no sidecar at all, so it is not opened then.
    if (contents.resourceLength > 0 && !old.open(QIODevice::ReadOnly)) {
        return macResult::fromErrno(errno);
    }
    return sidecar::save(path, contents, &old);
}

qint32 openReader(const QString& path, Fork which, std::unique_ptr<OpenFork>* fork) {
    std::unique_ptr<FileForkReader> reader;
    if (which == Fork::Data) {
        // Length -1 stands for the whole file, measured in open(). A missing file fails there with
        // ENOENT, which becomes fnfErr, so this branch needs no test of its own.
        reader = std::make_unique<FileForkReader>(path, 0, -1);
    } else if (!exists(path)) {
        return macResult::fnfErr;
    } else {
        AppleDoubleContents contents;
        sidecar::load(path, &contents);
        // A file without a sidecar has an empty resource fork: read it from the file itself.
        const bool none = contents.resourceLength == 0;
        // A fork of 300 bytes at offset 122 is read from sidecar bytes 122 to 421. With no fork
        // the length is 0, so the first read of one or more bytes answers eofErr.
        reader = std::make_unique<FileForkReader>(none ? path : sidecar::pathFor(path),
                                                  none ? 0 : contents.resourceOffset,
                                                  contents.resourceLength);
    }
    const qint32 result = reader->open();
    if (result == macResult::noErr) {
        *fork = std::move(reader);
    }
    return result;
}

qint32 openWriter(const QString& path, Fork which, std::unique_ptr<OpenFork>* fork) {
    // Both writers create what they replace, so a missing file has to be turned away here:
    // otherwise a data fork would bring a new file into being and a resource fork a lone sidecar.
    if (!exists(path)) {
        return macResult::fnfErr;
    }
    std::unique_ptr<ForkWriter> writer = which == Fork::Data
                                             ? std::make_unique<ForkWriter>(path)
                                             : std::make_unique<ResourceForkWriter>(path);
    const qint32 result = writer->open();
    if (result == macResult::noErr) {
        *fork = std::move(writer);
    }
    return result;
}

} // namespace

qint32 AppleDoubleFiles::readInfo(const QString& path, MacFileInfo* info) {
    *info = MacFileInfo();
    if (!exists(path)) {
        return macResult::fnfErr;
    }
    sidecar::fileSystemDates(path, &info->creationDate, &info->modificationDate);
    AppleDoubleContents contents;
    if (sidecar::load(path, &contents)) {
        info->finder = contents.finder;
        info->extended = contents.extended;
        // A recorded date wins over the file system's; 0 means none was recorded, and the date set
        // above stays.
        if (contents.creationDate != 0) {
            info->creationDate = contents.creationDate;
        }
        if (contents.modificationDate != 0) {
            info->modificationDate = contents.modificationDate;
        }
    }
    return macResult::noErr;
}

qint32 AppleDoubleFiles::writeInfo(const QString& path, const MacFileInfo& info) {
    return rewriteSidecar(path, [&info](AppleDoubleContents* contents) {
        contents->finder = info.finder;
        contents->extended = info.extended;
        contents->creationDate = info.creationDate;
        contents->modificationDate = info.modificationDate;
    });
}

qint32 AppleDoubleFiles::readComment(const QString& path, QByteArray* comment) {
    comment->clear();
    if (!exists(path)) {
        return macResult::fnfErr;
    }
    AppleDoubleContents contents;
    sidecar::load(path, &contents);
    *comment = contents.comment;
    return macResult::noErr;
}

qint32 AppleDoubleFiles::writeComment(const QString& path, const QByteArray& comment) {
    return rewriteSidecar(
        path, [&comment](AppleDoubleContents* contents) { contents->comment = comment; });
}

qint32 AppleDoubleFiles::createFile(const QString& path, quint32 type, quint32 creator) {
    QFile file(path);
    // NewOnly makes the open itself fail when the name is taken, so an existing file is never
    // truncated and no gap lies between a test and the creation.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly,
                   QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        return exists(path) ? macResult::dupFNErr : macResult::fromErrno(errno);
    }
    file.close();
    MacFileInfo info;
    // Picks up the dates the file system gave the new file. writeInfo() then passes on dates equal
    // to those, which alone do not call for a sidecar.
    readInfo(path, &info);
    info.finder.type = type;
    info.finder.creator = creator;
    return writeInfo(path, info);
}

qint32 AppleDoubleFiles::openFork(const QString& path, Fork which, ForkAccess access,
                                  std::unique_ptr<OpenFork>* fork) {
    fork->reset();
    return access == ForkAccess::Read ? openReader(path, which, fork)
                                      : openWriter(path, which, fork);
}

qint32 AppleDoubleFiles::setPlainPermissions(const QString& path) {
    // Only the two read bits depend on the mask: 022 gives 0644, 027 gives 0640 and 077 gives
    // 0600.
    const mode_t mode = 0600 | (0044 & ~static_cast<mode_t>(currentUmask()));
    if (::chmod(QFile::encodeName(path).constData(), mode) != 0) {
        return macResult::fromErrno(errno);
    }
    return macResult::noErr;
}

int AppleDoubleFiles::currentUmask() {
    // Reading the mask here leaves it untouched, whereas umask() can only report it by changing it
    // for the whole process.
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        // The entry stands in the middle of the status text, so ^ has to match at line starts. Its
        // digits are octal: "0022" becomes 18.
        static const QRegularExpression line(QStringLiteral("^Umask:\\s*([0-7]+)"),
                                             QRegularExpression::MultilineOption);
        const auto match = line.match(QString::fromLatin1(status.readAll()));
        if (match.hasMatch()) {
            return match.captured(1).toInt(nullptr, 8);
        }
    }
    const mode_t mask = ::umask(0); // older kernels: read it by setting it back at once
    ::umask(mask);
    return static_cast<int>(mask);
}

} // namespace pax
