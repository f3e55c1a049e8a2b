#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

namespace pax::testing {

// The first bytes that make a file a WAV or an Ogg file, and a file of neither kind.
inline QByteArray wavBytes(const QByteArray& tail = "data") {
    return QByteArray("RIFF\x24\x00\x00\x00WAVEfmt ", 16) + tail;
}
inline QByteArray oggBytes() {
    return QByteArray("OggS\x00\x02", 6);
}
inline QByteArray plainText() {
    return QByteArray("not a sound at all");
}

// Writes bytes to folder/name, making the folder; gives the file's path.
inline QString writeSoundFile(const QString& folder, const QString& name, const QByteArray& bytes) {
    QDir().mkpath(folder);
    const QString path = QDir(folder).filePath(name);
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        file.write(bytes);
    }
    return path;
}

} // namespace pax::testing
