#pragma once

#include "node/TQdestinationList.h"
#include "node/nodeLayer.h"
#include "tests/net/FakeNode.h"
#include "tests/net/NetLogCapture.h"
#include "tests/node/RecordingStatusClient.h"
#include "tests/support/FakeClock.h"
#include "tests/support/FaultInjectingFiles.h"
#include "tests/support/RecordingReportHost.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace pax::testing {

// A directory in a temporary folder, on a standing clock, for the local user Oli, with one
// recording observer and a writer that counts the directory's saves.
class DirectoryFixture : public ::testing::Test {
protected:
    DirectoryFixture() {
        node.name = QStringLiteral("Oli");
        node.programVersion = QStringLiteral("2.0.1");
    }
    QString path(const QString& name) const { return QDir(folder.path()).filePath(name); }

    // Opens (again) the directory over the fixture's files.
    TQdestinationList& open() {
        observing.reset();
        directory.reset();
        directory = std::make_unique<TQdestinationList>(path("users"), path("deleted names"),
                                                        path("notes"), &node, clock);
        writer = std::make_shared<FaultInjectingFiles>();
        directory->setFiles(writer);
        observing = directory->registerDestinationStatusClientScoped(&observer);
        return *directory;
    }

    // A user seen directly just now at address, available, with the given flags.
    void see(const QString& name, const QString& address, const QString& flags = QString()) {
        directory->addTCPIP(name, address, true, QString(), QStringLiteral("2.0.1"), flags, true);
    }

    std::shared_ptr<TQdestination> entry(const QString& name) const {
        return directory->destination(name);
    }

    QTemporaryDir folder;
    NetLogCapture net{6, initializeNodeLayer};
    RecordingReportHost reports;
    FakeClock clock;
    FakeNode node;
    QStringList events;
    RecordingStatusClient observer{events};
    std::unique_ptr<TQdestinationList> directory;
    Registration observing; // goes before the directory and the observer
    std::shared_ptr<FaultInjectingFiles> writer;
};

} // namespace pax::testing
