#pragma once

#include "platform/macfile/MacFileInfo.h"
#include "platform/macfile/OpenFork.h"

#include <QByteArray>
#include <QString>

#include <memory>

namespace pax {

enum class Fork { Data, Resource };
enum class ForkAccess { Read, Write };

// The Mac file calls: a file's Finder information, dates, comment and two forks, by path.
// Every call returns a macResult code. The real implementation is AppleDoubleFiles; tests and
// tools wrap it in FaultInjectingMacFiles.
class MacFiles {
public:
    virtual ~MacFiles() = default;

    // fnfErr (and a zero info) when the file does not exist.
    virtual qint32 readInfo(const QString& path, MacFileInfo* info) = 0;
    virtual qint32 writeInfo(const QString& path, const MacFileInfo& info) = 0;
    // The Finder comment, empty when the file has none.
    virtual qint32 readComment(const QString& path, QByteArray* comment) = 0;
    virtual qint32 writeComment(const QString& path, const QByteArray& comment) = 0;
    // Creates an empty file (owner read/write only) with the given type and creator;
    // dupFNErr when something already has that name.
    virtual qint32 createFile(const QString& path, quint32 type, quint32 creator) = 0;
    // On success *fork is the open fork; on failure it is null.
    virtual qint32 openFork(const QString& path, Fork which, ForkAccess access,
                            std::unique_ptr<OpenFork>* fork) = 0;
    // Read and write for the owner, read for group and others where the umask allows; never
    // executable, never set-id.
    virtual qint32 setPlainPermissions(const QString& path) = 0;
};

} // namespace pax
