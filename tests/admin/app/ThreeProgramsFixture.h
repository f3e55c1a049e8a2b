#pragma once

// The program in the test process (Ann, 127.0.0.1) beside the whole programs of Ben and Cal on
// 127.0.0.2 and .3, who know one another only from the directories written before the start.
// Dan is known to all three and off line.

#include "messenger/messengerLayer.h"
#include "node/TQdestinationList.h"
#include "node/TQnode.h"
#include "settings/VKnetworking.h"
#include "tests/app/AppFixture.h"
#include "tests/app/ProgramOnLoopback.h"

#include <QDateTime>
#include <QTcpSocket>
#include <QTest>

#include <memory>

namespace pax::testing {

class ThreeProgramsFixture : public AppFixture {
protected:
    ThreeProgramsFixture() {
        // Times the programs record are taken for today.
        clock.setUtcSeconds(QDateTime::currentSecsSinceEpoch());
        // The directories are written before any program starts.
        initializeMessengerLayer(nullptr);
        names.name = QStringLiteral("Ann");
        const QList<ListedUser> everyone = {{"Ann", "127.0.0.1"},
                                            {"Ben", "127.0.0.2"},
                                            {"Cal", "127.0.0.3"},
                                            {"Dan", "127.0.0.4", false}};
        for (Program* peer : {&ben, &cal}) {
            peer->turnOffUDPandBonjour();
            peer->writeDirectory(everyone, clock);
        }
        VKnetworking settings(dataFolder());
        settings.setSave(QStringLiteral("useUDPscan"), Variant(false));
        settings.setSave(QStringLiteral("useRendezvous"), Variant(false));
        writeDirectory(QDir(storageFolder()).filePath(QStringLiteral("Paxtell 2 users")), everyone,
                       clock);
    }

    void startAll() {
        start();
        ben.start();
        cal.start();
        ASSERT_TRUE(ben.process().waitForStarted(10000));
        ASSERT_TRUE(cal.process().waitForStarted(10000));
        for (const Program* peer : {&ben, &cal}) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return listens(peer->address()); }, 120000));
        }
    }
    bool listens(const QString& address) {
        QTcpSocket probe;
        probe.connectToHost(address, port);
        return probe.waitForConnected(200);
    }

    TQdestinationList& directory() { return *program->node()->destinationList(); }
    // The program's directory and deleted names as its files hold them now.
    static std::unique_ptr<TQdestinationList> filesOf(const Program& peer) {
        const QDir data(peer.dataFolder());
        return std::make_unique<TQdestinationList>(
            peer.directoryFile(), data.filePath(QStringLiteral("deleted names")),
            QDir(peer.storageFolder()).filePath(QStringLiteral("read notes")), nullptr);
    }

    QTemporaryDir homes;
    Program ben{QStringLiteral("Ben"), 2, port, homes.path()};
    Program cal{QStringLiteral("Cal"), 3, port, homes.path()};
};

} // namespace pax::testing
