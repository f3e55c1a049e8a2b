#pragma once

// Resident memory of this process, for the benchmarks' peak figures (Linux /proc).

#include <QByteArray>
#include <QFile>

namespace pax::bench {

// A field of /proc/self/status in bytes (VmRSS:, VmHWM:); 0 when unreadable.
inline qint64 statusField(const char* field) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) {
        return 0;
    }
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(field)) {
            return line.mid(qstrlen(field)).trimmed().split(' ').front().toLongLong() * 1024;
        }
    }
    return 0;
}

// Starts a new peak at the resident memory of now; returns that memory.
inline qint64 resetPeak() {
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly)) {
        clear.write("5");
    }
    return statusField("VmRSS:");
}

} // namespace pax::bench
