#pragma once

// A directory of users the size of a workgroup, in a temporary folder, as a running node keeps
// it: every user with an address and roster data, saved once.

#include "net/TQserializableFactory.h"
#include "net/TQstuff.h"
#include "node/TQdestinationList.h"
#include "tests/net/FakeNode.h"

#include <QDir>
#include <QTemporaryDir>

#include <memory>

namespace pax::bench {

inline QString userName(qint64 i) {
    return QStringLiteral("User %1").arg(i);
}

// The address writeDirectoryFiles gives the user at index.
inline QString userAddress(qsizetype index) {
    return QStringLiteral("127.1.%1.%2").arg(index / 250).arg(index % 250 + 1);
}

// Writes the directory files of a node in folder (where nodeParameters puts them) holding the
// named users, each at userAddress of its index, with the status "In" dated date and a note,
// none available, so the node loads them at start without hearing of each.
inline void writeDirectoryFiles(const QString& folder, const QStringList& names, qint64 date) {
    static const auto factory = TQNinitializeNetworking(nullptr);
    TQdestination::registerCreator(*factory);
    testing::FakeNode owner;
    QDir().mkpath(folder);
    const QDir dir(folder);
    TQdestinationList directory(dir.filePath(QStringLiteral("users")),
                                dir.filePath(QStringLiteral("deleted names")),
                                dir.filePath(QStringLiteral("notes")), &owner);
    const QString dateText = QString::number(date);
    for (qsizetype i = 0; i < names.size(); ++i) {
        directory.addTCPIP(names[i], userAddress(i), false, QString(), QStringLiteral("2.0.1"),
                           QString(), true);
        directory.changeDataNoRefreshSave(names[i], QStringLiteral("+t"), QStringLiteral("In"),
                                          dateText);
        directory.changeDataNoRefreshSave(names[i], QStringLiteral("+n"),
                                          QStringLiteral("back at three"), QString());
    }
    directory.save();
}

class Workgroup {
public:
    explicit Workgroup(qint64 users) {
        m_node.name = QStringLiteral("Oli");
        static const auto factory = TQNinitializeNetworking(nullptr);
        TQdestination::registerCreator(*factory);
        directory = open();
        for (qint64 i = 0; i < users; ++i) {
            directory->addTCPIP(userName(i),
                                QStringLiteral("127.0.%1.%2").arg(i / 250).arg(i % 250), true,
                                QString(), QStringLiteral("2.0.1"), QString(), true);
            directory->changeDataNoRefreshSave(userName(i), QStringLiteral("+t"),
                                               QStringLiteral("In"), QStringLiteral("1700000000"));
            directory->changeDataNoRefreshSave(userName(i), QStringLiteral("+n"),
                                               QStringLiteral("back at three"), QString());
        }
        directory->save();
    }

    std::unique_ptr<TQdestinationList> open() const {
        return std::make_unique<TQdestinationList>(filePath(), folder("deleted names"),
                                                   folder("notes"), &m_node);
    }
    QString filePath() const { return folder("users"); }

    std::unique_ptr<TQdestinationList> directory;

private:
    QString folder(const QString& name) const { return QDir(m_folder.path()).filePath(name); }

    QTemporaryDir m_folder;
    testing::FakeNode m_node;
};

} // namespace pax::bench
