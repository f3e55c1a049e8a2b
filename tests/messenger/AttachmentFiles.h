#pragma once

#include "messenger/attachmentIconSource.h"
#include "platform/macfile/AppleDoubleFiles.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace pax::testing {

// Icon texts by file name; a name not given shows the icon "blank".
class FakeIconSource : public attachmentIconSource {
public:
    QString iconText(const QString& path) override {
        ++asked;
        return icons.value(QFileInfo(path).fileName(), QStringLiteral("blank"));
    }
    QHash<QString, QString> icons;
    int asked = 0;
};

// A temporary folder to put attachments in.
class AttachmentFolder : public ::testing::Test {
protected:
    QString path(const QString& name) const { return QDir(folder.path()).filePath(name); }
    // A file of size bytes (each byte its position modulo 251), folders on the way made.
    QString file(const QString& name, qint64 size) {
        const QString where = path(name);
        QDir().mkpath(QFileInfo(where).path());
        QFile out(where);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes(size));
        return where;
    }
    QString folderNamed(const QString& name) {
        QDir().mkpath(path(name));
        return path(name);
    }
    void setFinderFlags(const QString& item, quint16 flags) {
        MacFileInfo info;
        files.readInfo(item, &info);
        info.finder.flags = flags;
        ASSERT_EQ(files.writeInfo(item, info), 0);
    }
    static QByteArray bytes(qint64 size, int seed = 0) {
        QByteArray data(size, Qt::Uninitialized);
        for (qint64 i = 0; i < size; ++i) {
            data[i] = char((i + seed) % 251);
        }
        return data;
    }
    static QByteArray contents(const QString& file) {
        QFile in(file);
        return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
    }

    QTemporaryDir folder;
    AppleDoubleFiles files;
    FakeIconSource icons;
};

} // namespace pax::testing
