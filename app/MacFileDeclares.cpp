/*
 * Reads and rewrites the 16-bit Finder flags of one item; both entry points go through readInfo,
 * so an empty path, a root or a failed read gives 0 or leaves without writing.
 */
#include "app/MacFileDeclares.h"

#include "platform/macfile/MacFiles.h"
#include "platform/macfile/MacResult.h"

#include <QFileInfo>

namespace pax::MacFileDeclares {

namespace {

// A root folder has no folder to hold its sidecar, as on a Mac it has no catalog parent.
bool readInfo(MacFiles& files, const QString& path, MacFileInfo* info) {
    const QFileInfo item(path);
    if (path.isEmpty() || item.isRoot()) {
        return false;
    }
    return files.readInfo(path, info) == macResult::noErr;
}

qint32 combined(qint32 current, qint32 value, qint32 operation) {
    switch (operation) {
    case flagsOr:
        return current | value;
    case flagsAnd:
        return current & value;
    case flagsXor:
        return current ^ value;
    case flagsReplace:
        return value;
    default:
        return current;
    }
}

} // namespace

qint32 GetFinderInfoFlags(MacFiles& files, const QString& path) {
    MacFileInfo info;
    return readInfo(files, path, &info) ? qint32(qint16(info.finder.flags)) : 0;
}

void SetFinderInfoFlags(MacFiles& files, const QString& path, qint32 value, qint32 operation) {
    MacFileInfo info;
    if (!readInfo(files, path, &info)) {
        return;
    }
    // Widened as in the getter, so 0x8000 becomes -32768; flagsOr with 1 then gives -32767, which
    // the mask below stores as 0x8001.
    const qint32 current = qint32(qint16(info.finder.flags));
    info.finder.flags = quint16(combined(current, value, operation) & 0xFFFF);
    // The record just read goes back with only its flags changed.
    files.writeInfo(path, info);
}

} // namespace pax::MacFileDeclares
