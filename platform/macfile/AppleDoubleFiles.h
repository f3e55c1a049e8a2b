#pragma once

#include "platform/macfile/MacFiles.h"

namespace pax {

// The Mac file calls on a Linux file system: the data fork is the file itself; Finder
// information, dates, comment and resource fork live in its AppleDouble sidecar "._<name>"
// (appleDouble.md). Every write replaces a file atomically; files are owner read/write only.
class AppleDoubleFiles : public MacFiles {
public:
    qint32 readInfo(const QString& path, MacFileInfo* info) override;
    qint32 writeInfo(const QString& path, const MacFileInfo& info) override;
    qint32 readComment(const QString& path, QByteArray* comment) override;
    qint32 writeComment(const QString& path, const QByteArray& comment) override;
    qint32 createFile(const QString& path, quint32 type, quint32 creator) override;
    qint32 openFork(const QString& path, Fork which, ForkAccess access,
                    std::unique_ptr<OpenFork>* fork) override;
    qint32 setPlainPermissions(const QString& path) override;

    // The process's file-creation mask.
    static int currentUmask();
};

} // namespace pax
