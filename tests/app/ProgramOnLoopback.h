#pragma once

// Whole programs for end-to-end tests: each user's program with its own home, bound to one
// address of the test namespace. A test target using it defines PAXTELL_PROGRAM, the program's
// path, and depends on the program.

#include "node/TQdestination.h"
#include "node/TQdestinationList.h"
#include "platform/privateFolder.h"
#include "settings/VKnetworking.h"
#include "settings/userIdentity.h"
#include "tests/app/AppFixture.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>

namespace pax::testing {

// A user as a directory written before the start names him.
struct ListedUser {
    QString name;
    QString address;
    bool available = true;
    QString flags = QString(); // "s" for a server
};

// Writes the directory file listing the users, seen at the clock's time.
inline void writeDirectory(const QString& file, const QList<ListedUser>& users,
                           const Clock& clock) {
    const QDir scratch(QFileInfo(file).dir());
    TQdestinationList directory(file, scratch.filePath(QStringLiteral("written dn")),
                                scratch.filePath(QStringLiteral("written notes")), nullptr, clock);
    for (const ListedUser& user : users) {
        directory.addTCPIP(user.name, user.address, user.available, QString(),
                           QStringLiteral("2.0.1"), user.flags, true);
    }
    directory.save();
}

// One user's program: his home with the identity and network settings written beforehand, and
// the program bound to 127.0.0.host.
class Program {
public:
    Program(const QString& name, int host, quint16 port, const QString& parent)
        : m_name(name), m_host(host), m_home(QDir(parent).filePath(name)) {
        makePrivateFolder(dataFolder());
        ScriptedNames prompt;
        prompt.name = name;
        userIdentity(dataFolder(), prompt);
        VKnetworking(dataFolder()).setSave(QStringLiteral("listenPort"), Variant(qint32(port)));
    }
    ~Program() {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }

    void start() { start(m_process); }
    // Another copy of the same user's program.
    void start(QProcess& process) const {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_RUNTIME_DIR"}) {
            const QString folder = QDir(m_home).filePath(QString::fromLatin1(name));
            makePrivateFolder(folder);
            environment.insert(QString::fromLatin1(name), folder);
        }
        environment.insert(QStringLiteral("HOME"), m_home);
        environment.insert(extraEnvironment);
        process.setProcessEnvironment(environment);
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(QStringLiteral(PAXTELL_PROGRAM),
                      QStringList{QStringLiteral("--bind-address"), address()} + extraArguments);
    }
    // Given to every start besides the above.
    QStringList extraArguments;
    QProcessEnvironment extraEnvironment;

    // Neither UDP nor Bonjour: the program knows only the peers its directory names.
    void turnOffUDPandBonjour() const {
        VKnetworking settings(dataFolder());
        settings.setSave(QStringLiteral("useUDPscan"), Variant(false));
        settings.setSave(QStringLiteral("useRendezvous"), Variant(false));
    }
    void writeDirectory(const QList<ListedUser>& users, const Clock& clock) const {
        testing::writeDirectory(directoryFile(), users, clock);
    }

    QString address() const { return QStringLiteral("127.0.0.%1").arg(m_host); }
    QString storageFolder() const {
        return QDir(m_home).filePath(QStringLiteral("XDG_DATA_HOME/Paxtell 2"));
    }
    QString dataFolder() const { return QDir(storageFolder()).filePath(QStringLiteral("Data")); }
    QString directoryFile() const {
        return QDir(storageFolder()).filePath(QStringLiteral("Paxtell 2 users"));
    }
    // The user's entry as this program's directory file holds it now; null without one.
    std::shared_ptr<TQdestination> entryInFile(const QString& user) const {
        if (!QFileInfo::exists(directoryFile())) {
            return nullptr;
        }
        const QDir scratch(m_home);
        const TQdestinationList directory(directoryFile(), scratch.filePath(QStringLiteral("dn")),
                                          scratch.filePath(QStringLiteral("notes")), nullptr);
        return directory.destination(user);
    }
    // Whether this program's directory file lists the user available at the address.
    bool lists(const QString& user, const QString& at) const {
        const auto entry = entryInFile(user);
        return entry && entry->isAvailable() && entry->TCPIPdest().ipAddr() == at;
    }
    QProcess& process() { return m_process; }

private:
    QString m_name;
    int m_host;
    QString m_home;
    QProcess m_process;
};

} // namespace pax::testing
