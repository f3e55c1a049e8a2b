/*
 * Asks the file system afresh on each call; a folder counts as no file in exists and length.
 */
#include "net/fileRef.h"

#include <QFile>
#include <QFileInfo>

namespace pax {

bool fileRef::exists() const {
    return QFileInfo(m_path).isFile();
}

qint64 fileRef::length() const {
    const QFileInfo info(m_path);
    return info.isFile() ? info.size() : 0;
}

bool fileRef::remove() const {
    return QFile::remove(m_path);
}

} // namespace pax
