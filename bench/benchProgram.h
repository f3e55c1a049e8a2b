#pragma once

// Oli's whole program for the benchmarks, through its real start-up with its windows on the
// offscreen platform: its home in a temporary folder, plain TCP on one port from 127.0.0.1, no
// UDP scan, and no sounds, login items or attention requests. Its directory file is written
// before the start by a callback, so the start meets nobody new.

#include "app/app.h"
#include "app/boundNetworkInformation.h"
#include "app/sounds.h"
#include "controls/notification.h"
#include "node/TQdestinationList.h"
#include "node/nodeLayer.h"
#include "platform/loginItems.h"
#include "platform/privateFolder.h"
#include "settings/VKnetworking.h"
#include "settings/namePrompt.h"
#include "settings/userIdentity.h"
#include "tests/net/FakeNode.h"

#include <QDir>
#include <QTemporaryDir>

#include <functional>
#include <memory>

namespace pax::bench {

class benchProgram {
public:
    // fill writes the users into the directory, which is then saved as the program's file.
    // endEventLoops hears the program end its run; configure may change the network settings
    // above before the program reads them.
    benchProgram(
        quint16 port, const std::function<void(TQdestinationList&)>& fill,
        std::function<void(int)> endEventLoops = [](int) {},
        const std::function<void(VKnetworking&)>& configure = [](VKnetworking&) {}) {
        for (const char* variable : {"XDG_DATA_HOME", "XDG_CONFIG_HOME"}) {
            qputenv(variable, path(QString::fromLatin1(variable)).toLocal8Bit());
        }
        const QString data = path(QStringLiteral("XDG_DATA_HOME/Paxtell 2/Data"));
        makePrivateFolder(data);
        GivenName name;
        userIdentity(data, name);
        VKnetworking networking(data);
        networking.setSave(QStringLiteral("listenPort"), Variant(qint32(port)));
        networking.setSave(QStringLiteral("useEncryption"), Variant(false));
        networking.setSave(QStringLiteral("useUDPscan"), Variant(false));
        configure(networking);
        writeDirectory(path(QStringLiteral("XDG_DATA_HOME/Paxtell 2")), fill);

        appEnvironment environment;
        const QHostAddress own(QStringLiteral("127.0.0.1"));
        environment.bindAddress = own;
        environment.network = std::make_shared<boundNetworkInformation>(own);
        environment.names = &m_name;
        environment.login = &m_login;
        environment.player = &m_silence;
        environment.attention = &m_attention;
        environment.runtimeFolder = m_home.path();
        environment.machineFolder = path(QStringLiteral("none"));
        environment.endEventLoops = std::move(endEventLoops);
        program = std::make_unique<app>(std::move(environment));
        program->Event_Open();
    }

private:
    class GivenName : public namePrompt {
    public:
        bool askForName(QString& name, const QString&) override {
            name = QStringLiteral("Oli");
            return true;
        }
    };
    class NoLoginItems : public loginItems {
    public:
        bool addFile(const QString&) override { return true; }
        bool removeFile(const QString&) override { return true; }
    };
    class Silence : public soundPlayer {
    public:
        quint32 playFile(const QString&, qint32) override { return 0; }
        void stop(quint32) override {}
    };
    class NoAttention : public attentionRequests {
    public:
        bool install(QWidget*) override { return true; }
        void remove(QWidget*) override {}
    };

    QString path(const QString& name) const { return QDir(m_home.path()).filePath(name); }
    static void writeDirectory(const QString& storage,
                               const std::function<void(TQdestinationList&)>& fill) {
        initializeNodeLayer(nullptr);
        testing::FakeNode owner;
        owner.name = QStringLiteral("Oli");
        const QDir folder(storage);
        TQdestinationList directory(folder.filePath(QStringLiteral("Paxtell 2 users")),
                                    folder.filePath(QStringLiteral("scratch deleted names")),
                                    folder.filePath(QStringLiteral("scratch notes")), &owner);
        fill(directory);
        directory.save();
    }

    QTemporaryDir m_home;
    GivenName m_name;
    NoLoginItems m_login;
    Silence m_silence;
    NoAttention m_attention;

public:
    std::unique_ptr<app> program; // last: it goes before the home and the fakes it uses
};

} // namespace pax::bench
