#pragma once

// A second user's whole program inside the test process, beside the fixture's own, so a test can
// read its windows. What the process holds once (not per program) decides how it is made:
// - the storage folders come from the XDG variables at each start-up step, so they name this
//   program's home only while it starts, and everything that reads them is made then;
// - the engine's log is one per process: after this start it is pointed back at the fixture's
//   program, which outlives this one;
// - the failure reporter is a stack: this program is destroyed before the fixture's.

#include "app/app.h"
#include "messenger/messengerLayer.h"
#include "tests/app/AppFixture.h"
#include "tests/app/ProgramOnLoopback.h"
#include "tests/node/FakeBonjourAdapters.h"
#include "tests/node/FakeNetworkInformation.h"
#include "tests/support/ScopedEnvironment.h"

#include <QDir>
#include <QHostAddress>

#include <memory>

namespace pax::testing {

class ProgramInThisProcess {
public:
    // folders: the user's home, identity and port, written beforehand (never started).
    explicit ProgramInThisProcess(const Program& folders)
        : m_folders(folders),
          m_home(QDir::cleanPath(QDir(folders.storageFolder()).filePath(QStringLiteral("../..")))) {
        m_network->addAddress(folders.address().toLatin1().constData(), "255.0.0.0");
    }
    ~ProgramInThisProcess() { m_program.reset(); }
    ProgramInThisProcess(const ProgramInThisProcess&) = delete;
    ProgramInThisProcess& operator=(const ProgramInThisProcess&) = delete;

    // shared: the fixture's environment, for the fakes both programs may share. This program
    // gets its own node address, network, Bonjour and single-copy folder, the system's clock and
    // the event loop's timers, as the program itself has them. first: the fixture's program,
    // started already.
    app& start(appEnvironment shared, app& first) {
        shared.clock = nullptr;
        shared.timers = {};
        shared.bonjour = &m_bonjour;
        shared.network = m_network;
        shared.bindAddress = QHostAddress(m_folders.address());
        shared.runtimeFolder = xdgFolder("XDG_RUNTIME_DIR");
        {
            ScopedEnvironment variables;
            for (const char* name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_RUNTIME_DIR"}) {
                makePrivateFolder(xdgFolder(name));
                variables.set(name, xdgFolder(name).toLocal8Bit());
            }
            m_program = std::make_unique<app>(std::move(shared));
            m_program->Event_Open();
            m_program->resources(); // made lazily in its data folder
        }
        initializeMessengerLayer(first.theLog());
        return *m_program;
    }
    app* program() const { return m_program.get(); }

private:
    QString xdgFolder(const char* name) const {
        return QDir(m_home).filePath(QString::fromLatin1(name));
    }

    const Program& m_folders;
    QString m_home;
    FakeBonjourAdapters m_bonjour;
    std::shared_ptr<FakeNetworkInformation> m_network = std::make_shared<FakeNetworkInformation>();
    std::unique_ptr<app> m_program;
};

} // namespace pax::testing
