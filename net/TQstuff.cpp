#include "net/TQstuff.h"

#include "net/TQserializableFactory.h"
#include "storage/logger.h"

namespace pax {

namespace {

constexpr qint32 kBufferSendSize = 64000;

logger* g_log = nullptr;
bool g_badLocalIP = false;

} // namespace

std::shared_ptr<TQserializableFactory> TQNinitializeNetworking(logger* theLog) {
    g_log = theLog;
    return TQserializableFactory::registerFactory();
}

void TQNresetNetworking() {
    g_log = nullptr;
    g_badLocalIP = false;
}

void TQNlog(qint32 level, const QString& source, const QString& text) {
    if (g_log) {
        g_log->log(level, source, text);
    }
}

QString TQNplatform() {
    return QString();
}

qint32 TQNbufferSendSize() {
    return kBufferSendSize;
}

bool TQNbadLocalIP() {
    return g_badLocalIP;
}

void TQNsetBadLocalIP(bool bad) {
    g_badLocalIP = bad;
}

bool TQNisPlainName(const QString& name) {
    for (const QChar c : name) {
        if (c == u'\r' || c == u'\n' || c == u'\t' || c == QChar(0)) {
            return false;
        }
    }
    return true;
}

QString TQNescapeForLog(const QString& peerText) {
    QString shown;
    shown.reserve(peerText.size());
    for (const QChar c : peerText) {
        if (c == u'\\') {
            shown += QStringLiteral("\\\\");
        } else if (c.unicode() < 0x20 || c.unicode() == 0x7f) {
            shown +=
                QStringLiteral("\\x") + QString::number(c.unicode(), 16).rightJustified(2, u'0');
        } else {
            shown += c;
        }
    }
    return shown;
}

} // namespace pax
