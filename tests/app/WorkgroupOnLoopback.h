#pragma once

// A workgroup of whole programs, each started by its own start-up in a process of its own on
// 127.0.0.x with the default settings (UDP and encryption on), knowing nobody beforehand: they
// find one another by themselves. What each program knows is read from the directory file it
// writes. Used by the end-to-end tests and the workgroup benchmark; needs no test library.

#include "app/app.h"
#include "node/TQnode.h"
#include "roster/PXTmessenger.h"
#include "roster/rosterData.h"
#include "tests/app/ProgramOnLoopback.h"

#include <QDateTime>

#include <QFile>
#include <QStringList>

#include <memory>
#include <unistd.h>
#include <vector>

namespace pax::testing {

// Sets the user's status in the program, as its main window does, and sends it to everybody.
inline void setStatusIn(app& program, const QString& user, const QString& status) {
    TQdestinationList* directory = program.node()->destinationList();
    const auto entry = directory->destination(user);
    const QString date = nextRosterDate(QDateTime::currentSecsSinceEpoch(),
                                        entry ? entry->getData(rosterKeys::date) : QString());
    directory->changeData(user, rosterKeys::status, status, date);
    program.messenger()->sendControlMailUpdateSettingByName(user);
}

// How many of the users the program does not list available (itself left out).
inline qsizetype missingIn(const app& program, const QStringList& users) {
    const TQdestinationList* directory = program.node()->destinationList();
    return std::count_if(users.cbegin(), users.cend(), [&](const QString& user) {
        return user != program.node()->myname() && !directory->isAvailable(user);
    });
}

class WorkgroupOnLoopback {
public:
    // size programs named "P<host>" on 127.0.0.firstHost onwards, their homes under parent.
    WorkgroupOnLoopback(int size, int firstHost, quint16 port, const QString& parent) {
        for (int i = 0; i < size; ++i) {
            const int host = firstHost + i;
            m_programs.push_back(std::make_unique<Program>(
                QStringLiteral("P%1").arg(host, 3, 10, QLatin1Char('0')), host, port, parent));
            m_names.append(QStringLiteral("P%1").arg(host, 3, 10, QLatin1Char('0')));
        }
    }
    ~WorkgroupOnLoopback() {
        for (const auto& program : m_programs) {
            program->process().terminate();
        }
        for (const auto& program : m_programs) {
            program->process().waitForFinished(10000);
        }
    }

    void startAll() {
        for (const auto& program : m_programs) {
            program->start();
        }
        for (const auto& program : m_programs) {
            program->process().waitForStarted(30000);
        }
    }
    const QStringList& names() const { return m_names; }
    Program& at(qsizetype index) const { return *m_programs.at(std::size_t(index)); }
    qsizetype size() const { return qsizetype(m_programs.size()); }
    bool allRunning() const {
        return std::all_of(m_programs.cbegin(), m_programs.cend(), [](const auto& program) {
            return program->process().state() == QProcess::Running;
        });
    }

    // The pairs (program, another user of everyone) for which the program's directory file does
    // not list the user available.
    qsizetype missingPairs(const QStringList& everyone) const {
        qsizetype missing = 0;
        for (qsizetype i = 0; i < size(); ++i) {
            missing += missingAt(i, everyone);
        }
        return missing;
    }
    qsizetype missingAt(qsizetype index, const QStringList& everyone) const {
        const Program& program = at(index);
        if (!QFileInfo::exists(program.directoryFile())) {
            return everyone.size() - 1;
        }
        const QDir scratch(QFileInfo(program.storageFolder()).dir());
        const TQdestinationList directory(program.directoryFile(),
                                          scratch.filePath(QStringLiteral("read dn")),
                                          scratch.filePath(QStringLiteral("read notes")), nullptr);
        qsizetype missing = 0;
        for (const QString& user : everyone) {
            if (user == m_names.at(index)) {
                continue;
            }
            const auto entry = directory.destination(user);
            missing += entry && entry->isAvailable() ? 0 : 1;
        }
        return missing;
    }
    // Whether the program's directory file holds the bytes (a status text of plain letters).
    bool holds(qsizetype index, const QByteArray& text) const {
        QFile file(at(index).directoryFile());
        return file.open(QIODevice::ReadOnly) && file.readAll().contains(text);
    }
    // The processor seconds the programs have used so far, user and system.
    double cpuSeconds() const {
        double seconds = 0;
        for (const auto& program : m_programs) {
            QFile stat(QStringLiteral("/proc/%1/stat").arg(program->process().processId()));
            if (!stat.open(QIODevice::ReadOnly)) {
                continue;
            }
            const QByteArray text = stat.readAll();
            // The fields after the command's closing parenthesis: state is the 3rd field, utime
            // and stime the 14th and 15th.
            const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
            if (fields.size() > 12) {
                seconds += double(fields.at(11).toLongLong() + fields.at(12).toLongLong()) /
                           double(sysconf(_SC_CLK_TCK));
            }
        }
        return seconds;
    }
    // The bytes the namespace's loopback interface has received so far.
    static qint64 loopbackBytes() {
        QFile devices(QStringLiteral("/proc/net/dev"));
        if (!devices.open(QIODevice::ReadOnly)) {
            return 0;
        }
        for (const QByteArray& line : devices.readAll().split('\n')) {
            const QByteArray trimmed = line.trimmed();
            if (trimmed.startsWith("lo:")) {
                return trimmed.mid(3).simplified().split(' ').value(0).toLongLong();
            }
        }
        return 0;
    }

private:
    std::vector<std::unique_ptr<Program>> m_programs;
    QStringList m_names;
};

} // namespace pax::testing
