#pragma once

#include <QFile>
#include <QString>

// Writes `length` bytes of a repeating pattern to a new file, the source both MacBinary
// benchmarks start from.
inline void writeBenchmarkSource(const QString& path, qint64 length) {
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    QByteArray block(1 << 20, '\0');
    for (qint64 i = 0; i < block.size(); ++i) {
        block[i] = static_cast<char>(i * 131);
    }
    for (qint64 written = 0; written < length; written += block.size()) {
        file.write(block.left(length - written));
    }
}
