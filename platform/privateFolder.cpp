#include "platform/privateFolder.h"

#include <QDir>
#include <QFileInfo>

namespace pax {

bool makePrivateFolder(const QString& path) {
    if (path.isEmpty()) {
        return false;
    }
    const QFileInfo info(path);
    if (info.exists()) {
        return info.isDir();
    }
    if (!makePrivateFolder(info.absolutePath())) {
        return false;
    }
    // Created with the mode at once, so the folder is never open to others, whatever the umask.
    return QDir().mkdir(path,
                        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner) ||
           QFileInfo(path).isDir();
}

} // namespace pax
