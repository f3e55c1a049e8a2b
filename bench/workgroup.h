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
