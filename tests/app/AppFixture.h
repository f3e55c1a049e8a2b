#pragma once

#include "app/alertQuestions.h"
#include "app/app.h"
#include "app/keyboardState.h"
#include "controls/notification.h"
#include "core/Exceptions.h"
#include "platform/loginItems.h"
#include "platform/privateFolder.h"
#include "settings/VKnetworking.h"
#include "settings/namePrompt.h"
#include "tests/app/RecordingSoundPlayer.h"
#include "tests/controls/FakeSystemTray.h"
#include "tests/net/LoopbackNode.h"
#include "tests/node/FakeBonjourAdapters.h"
#include "tests/node/FakeNetworkInformation.h"
#include "tests/support/FakeClock.h"
#include "tests/support/ManualTimers.h"
#include "tests/support/ScopedEnvironment.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace pax::testing {

class HeldKeys : public keyboardState {
public:
    bool commandKeyDown() const override { return command; }
    bool optionKeyDown() const override { return option; }
    bool command = false, option = false;
};

// Answers the name dialog with name, or cancels when name is empty.
class ScriptedNames : public namePrompt {
public:
    bool askForName(QString& proposed, const QString&) override {
        ++asked;
        if (fail) {
            throw NilObjectException("no dialog");
        }
        if (name.isEmpty()) {
            return false;
        }
        proposed = name;
        return true;
    }
    QString name = QStringLiteral("Ann");
    int asked = 0;
    bool fail = false;
};

class ScriptedQuestions : public alertQuestions {
public:
    bool askYesNo(const QString& error, const QString&) override {
        asked.append(error);
        return answer;
    }
    bool answer = false;
    QStringList asked;
};

class RecordingLoginItems : public loginItems {
public:
    bool addFile(const QString& file) override {
        calls.append(QStringLiteral("add ") + file);
        return true;
    }
    bool removeFile(const QString& file) override {
        calls.append(QStringLiteral("remove ") + file);
        return true;
    }
    QStringList calls;
};

// Writes down the requests installed and removed, or refuses to install them.
class RecordingAttention : public attentionRequests {
public:
    bool install(QWidget*) override {
        calls.append(QStringLiteral("install"));
        return accept;
    }
    void remove(QWidget*) override { calls.append(QStringLiteral("remove")); }
    bool accept = true;
    QStringList calls;
};

class RecordingInternalErrors : public internalErrorWindow {
public:
    void showInternalError(const QString& kind) override { kinds.append(kind); }
    QStringList kinds;
};

// One user's program on 127.0.0.1 and a free port, with its home in a temporary folder and
// every edge of the machine a fake: the clock stands still, timers fire by hand, Bonjour has no
// daemon, keys are held as a test says and every question is answered from a script.
class AppFixture : public ::testing::Test {
public:
    // A port nobody listens on, below the range the kernel hands out for outgoing connections.
    static quint16 freePort() { return LoopbackNode::freePort(); }

protected:
    AppFixture() {
        for (const char* name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_RUNTIME_DIR"}) {
            const QString folder = QDir(home.path()).filePath(QString::fromLatin1(name));
            QDir().mkpath(folder);
            QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                              QFileDevice::ExeOwner);
            environmentVariables.set(name, folder.toLocal8Bit());
        }
        network->addAddress("127.0.0.1", "255.0.0.0");
        // The machine has been up an hour: no start counts as a launch at login.
        clock.advanceSeconds(3600);
        port = freePort();
        // The settings a user had before: the port, so tests running side by side never share it.
        makePrivateFolder(dataFolder());
        VKnetworking(dataFolder()).setSave(QStringLiteral("listenPort"), Variant(qint32(port)));
    }
    ~AppFixture() override { program.reset(); }

    appEnvironment environment() {
        appEnvironment made;
        made.clock = &clock;
        made.keyboard = &keys;
        made.bonjour = &bonjour;
        made.network = network;
        made.bindAddress = QHostAddress(QStringLiteral("127.0.0.1"));
        made.names = &names;
        made.questions = &questions;
        made.login = &login;
        made.internalErrors = &internalErrors;
        made.attention = &attention;
        made.tray = &tray;
        made.player = &player;
        made.showReport = [this](const QString& text) { reports.append(text); };
        // Qt remembers an exit asked for outside a loop and ends the next loop at once.
        made.endEventLoops = [](int) {};
        made.timers = timers.factory();
        made.runtimeFolder = runtimeFolder();
        made.machineFolder = QDir(home.path()).filePath(QStringLiteral("no machine folder"));
        made.applicationFile = QDir(home.path()).filePath(QStringLiteral("bin/paxtell"));
        made.stepDone = [this](const QString& step) { steps.append(step); };
        return made;
    }

    // Makes the program and runs its start-up.
    app& start() {
        program = std::make_unique<app>(environment());
        program->Event_Open();
        return *program;
    }
    void stop() { program.reset(); }

    QString storageFolder() const {
        return QDir(home.path()).filePath(QStringLiteral("XDG_DATA_HOME/Paxtell 2"));
    }
    QString dataFolder() const { return QDir(storageFolder()).filePath(QStringLiteral("Data")); }
    QString runtimeFolder() const {
        return QDir(home.path()).filePath(QStringLiteral("XDG_RUNTIME_DIR"));
    }

    QTemporaryDir home;
    ScopedEnvironment environmentVariables;
    FakeClock clock;
    HeldKeys keys;
    FakeBonjourAdapters bonjour;
    std::shared_ptr<FakeNetworkInformation> network = std::make_shared<FakeNetworkInformation>();
    ScriptedNames names;
    ScriptedQuestions questions;
    RecordingLoginItems login;
    RecordingInternalErrors internalErrors;
    RecordingAttention attention;
    FakeSystemTray tray;
    RecordingSoundPlayer player;
    QStringList reports;
    ManualTimers timers;
    QStringList steps;
    quint16 port = 0;
    std::unique_ptr<app> program;
};

} // namespace pax::testing
