#include "net/attachmentsStuff.h"

#include "core/Clock.h"
#include "platform/Files.h"

#include <QDir>

namespace pax::attachmentsStuff {

QString TQNmakeAttachmentsFile(const QString& folder, const Clock& clock, Files& files) {
    if (folder.isEmpty()) {
        return QString();
    }
    if (!files.makeFolder(folder)) {
        return QString();
    }
    const QDir dir(folder);
    // Counting on from a taken name, rather than waiting for the clock, ends even on a clock
    // that stands still.
    for (qint64 name = clock.microseconds();; ++name) {
        const QString path = dir.absoluteFilePath(QString::number(name));
        if (!files.exists(path)) {
            return path;
        }
    }
}

QString getAttachmentFolderFromBundle(const QString& bundle) {
    const QFileInfo info(bundle);
    return info.dir().filePath(info.fileName() + u'f');
}

} // namespace pax::attachmentsStuff
