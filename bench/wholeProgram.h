#pragma once

// The whole program of user Oli in this process, for the benchmarks that run it: its home in a
// temporary folder, bound to 127.0.0.1, with silent stand-ins for the desktop (name dialog,
// login items, sounds, attention). Windows go on the offscreen platform (widgetBench.h).

#include "app/app.h"
#include "app/boundNetworkInformation.h"
#include "app/sounds.h"
#include "controls/notification.h"
#include "platform/loginItems.h"
#include "platform/privateFolder.h"
#include "settings/VKnetworking.h"
#include "settings/namePrompt.h"
#include "settings/userIdentity.h"

#include <QDir>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>
#include <memory>

namespace pax::bench {

// Runs the event loop until done() holds or the time is up; whether it holds.
template <class Done>
bool runUntil(Done&& done, int milliseconds = 10000) {
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (done()) {
            loop.quit();
        }
    });
    poll.start(1);
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
    return done();
}

class WholeProgram {
public:
    // prepare sees the network settings and the storage folder before the program opens them.
    using Prepare = std::function<void(VKnetworking& networking, const QString& storage)>;

    WholeProgram(quint16 port, const Prepare& prepare) {
        for (const char* variable : {"XDG_DATA_HOME", "XDG_CONFIG_HOME"}) {
            qputenv(variable,
                    QDir(m_home.path()).filePath(QString::fromLatin1(variable)).toLocal8Bit());
        }
        const QString storage =
            QDir(m_home.path()).filePath(QStringLiteral("XDG_DATA_HOME/Paxtell 2"));
        const QString data = QDir(storage).filePath(QStringLiteral("Data"));
        makePrivateFolder(data);
        userIdentity(data, m_name);
        VKnetworking networking(data);
        networking.setSave(QStringLiteral("listenPort"), Variant(qint32(port)));
        prepare(networking, storage);

        appEnvironment environment;
        const QHostAddress own(QStringLiteral("127.0.0.1"));
        environment.bindAddress = own;
        environment.network = std::make_shared<boundNetworkInformation>(own);
        environment.names = &m_name;
        environment.login = &m_login;
        environment.player = &m_silence;
        environment.attention = &m_attention;
        environment.runtimeFolder = m_home.path();
        environment.machineFolder = QDir(m_home.path()).filePath(QStringLiteral("none"));
        environment.endEventLoops = [this](int) { m_ended = true; };
        program = std::make_unique<app>(std::move(environment));
        program->Event_Open();
    }
    bool ended() const { return m_ended; }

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

    QTemporaryDir m_home;
    GivenName m_name;
    NoLoginItems m_login;
    Silence m_silence;
    NoAttention m_attention;
    bool m_ended = false;

public:
    std::unique_ptr<app> program; // last: it goes before the home and the fakes it uses
};

} // namespace pax::bench
