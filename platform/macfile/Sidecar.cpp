/*
 * Finds, reads and replaces the sidecar that belongs to a file. load() sizes the entry table from
 * the header, then lets the parser fetch the entries it wants. save() either removes a sidecar
 * that would hold nothing or writes head, fork and comment, in that order, to a temporary file
 * that takes the old one's place at commit. A failure before that leaves the old sidecar as it
 * was.
 */
#include "platform/macfile/Sidecar.h"

#include "platform/macfile/MacResult.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>

namespace pax::sidecar {

namespace {

constexpr qint64 copyPiece = 64 * 1024;

// Copies from the current position of both devices, so the caller seeks first. 150000 bytes go in
// pieces of 65536, 65536 and 18928.
qint32 copyBytes(QIODevice* from, QIODevice* to, qint64 length) {
    QByteArray piece;
    while (length > 0) {
        piece = from->read(qMin(length, copyPiece));
        if (piece.isEmpty()) {
            return macResult::eofErr; // the old sidecar shrank under us
        }
        if (to->write(piece) != piece.size()) {
            return macResult::fromErrno(errno);
        }
        length -= piece.size();
    }
    return macResult::noErr;
}

// An absent file counts as success, since the wanted state is already reached.
qint32 removeIfPresent(const QString& path) {
    QFile file(path);
    if (!file.exists() || file.remove()) {
        return macResult::noErr;
    }
    return macResult::fromErrno(errno);
}

} // namespace

QString pathFor(const QString& filePath) {
    const QFileInfo info(filePath);
    // "dir/notes" gives "dir/._notes", and a bare "notes" gives "./._notes".
    return info.path() + QStringLiteral("/._") + info.fileName();
}

void fileSystemDates(const QString& filePath, qint64* creation, qint64* modification) {
    const QFileInfo info(filePath);
    *modification = macDates::fromDateTime(info.lastModified());
    const QDateTime birth = info.birthTime();
    *creation = birth.isValid() ? macDates::fromDateTime(birth) : *modification;
}

bool load(const QString& filePath, AppleDoubleContents* contents) {
    *contents = AppleDoubleContents();
    QFile file(pathFor(filePath));
    if (!file.open(QIODevice::ReadOnly)) {
        return false;
    }
    const qint64 tableLength = appleDouble::tableLength(file.read(appleDouble::headerLength));
    // The table length counts from the start of the file, so the header just read is read again as
    // part of the table.
    if (tableLength == 0 || !file.seek(0)) {
        return false;
    }
    const QByteArray table = file.read(tableLength);
    auto readAt = [&file](qint64 offset, qint64 length) {
        return file.seek(offset) ? file.read(length) : QByteArray();
    };
    return appleDouble::parse(table, file.size(), readAt, contents);
}

qint32 save(const QString& filePath, const AppleDoubleContents& contents, QIODevice* resource) {
    qint64 fsCreation = 0;
    qint64 fsModification = 0;
    fileSystemDates(filePath, &fsCreation, &fsModification);
    if (appleDouble::holdsNothing(contents, fsCreation, fsModification)) {
        return removeIfPresent(pathFor(filePath));
    }
    QSaveFile out(pathFor(filePath));
    if (!out.open(QIODevice::WriteOnly) ||
        !out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        return macResult::fromErrno(errno);
    }
    out.write(appleDouble::layoutHead(contents, contents.resourceLength));
    if (contents.resourceLength > 0) {
        // The source offset may differ from the new one: layoutHead() places the fork at 122
        // wherever the old sidecar kept it. Returning early destroys out uncommitted, which
        // discards the temporary file.
        if (resource == nullptr || !resource->seek(contents.resourceOffset)) {
            return macResult::ioErr;
        }
        const qint32 copied = copyBytes(resource, &out, contents.resourceLength);
        if (copied != macResult::noErr) {
            return copied;
        }
    }
    out.write(contents.comment);
    // Checked before commit(), which misses a write error of the last buffer and would put a
    // cut-short sidecar in place of the whole one.
    if (!out.flush()) {
        return macResult::fromErrno(errno);
    }
    return out.commit() ? macResult::noErr : macResult::fromErrno(errno);
}

} // namespace pax::sidecar
