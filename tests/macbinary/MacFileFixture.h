#pragma once

#include "macbinary/MacBinaryStream.h"
#include "platform/macfile/AppleDoubleFiles.h"

#include <QList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace pax {

// Everything a Mac file carries.
struct MacFileContents {
    QByteArray data;
    QByteArray resource;
    MacFileInfo info;
    QByteArray comment;
};

// Bytes that differ from position to position, so a shifted or repeated run shows.
QByteArray pattern(qint64 length, int seed = 0);

class MacFileFixture : public ::testing::Test {
protected:
    QString path(const QString& name) const { return m_dir.filePath(name); }
    // Writes a Mac file through the real file calls and returns its path.
    QString writeMacFile(const QString& name, const MacFileContents& contents);
    // What the real file calls read back from a file.
    MacFileContents readMacFile(const QString& file);
    // Encodes until the end, collecting the chunk sizes.
    static QByteArray encodeAll(MacBinaryStream& stream, qint32 count,
                                QList<qint64>* chunkSizes = nullptr);

    QTemporaryDir m_dir;
    AppleDoubleFiles m_files;
};

} // namespace pax
