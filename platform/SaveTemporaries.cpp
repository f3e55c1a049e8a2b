#include "platform/SaveTemporaries.h"

#include <QCoreApplication>
#include <QDir>
#include <QRegularExpression>

#include <cerrno>
#include <csignal>

namespace pax::SaveTemporaries {

namespace {

const QString kMarker = QStringLiteral(".pxtmp-");

// The longest file name, in UTF-8 bytes, that file systems take.
constexpr qsizetype kMaxNameBytes = 255;

const QRegularExpression& temporaryPattern() {
    static const QRegularExpression pattern(
        QStringLiteral("^\\..*\\.pxtmp-([0-9]+)-[A-Za-z0-9]+$"));
    return pattern;
}

bool processRuns(qint64 pid) {
    if (pid <= 0 || pid == QCoreApplication::applicationPid()) {
        return false;
    }
    // EPERM: it runs under another account.
    return ::kill(pid_t(pid), 0) == 0 || errno == EPERM;
}

} // namespace

QString templateFor(const QString& targetName) {
    QString kept = targetName;
    const QString suffix =
        kMarker + QString::number(QCoreApplication::applicationPid()) + QStringLiteral("-XXXXXX");
    // A target whose name is near the longest still gets a temporary file beside it.
    while (1 + kept.toUtf8().size() + suffix.size() > kMaxNameBytes) {
        kept.chop(kept.back().isLowSurrogate() && kept.size() > 1 ? 2 : 1);
    }
    return u'.' + kept + suffix;
}

bool isTemporaryName(const QString& fileName) {
    return fileName.startsWith(u'.') && fileName.contains(kMarker) &&
           temporaryPattern().match(fileName).hasMatch();
}

void removeStale(const QString& folder) {
    QDir dir(folder);
    const QStringList names =
        dir.entryList({QStringLiteral(".*")}, QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& name : names) {
        const auto match = temporaryPattern().match(name);
        if (match.hasMatch() && !processRuns(match.captured(1).toLongLong())) {
            dir.remove(name);
        }
    }
}

} // namespace pax::SaveTemporaries
