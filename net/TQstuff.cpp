#include "net/TQstuff.h"

#include "core/TextCompare.h"
#include "core/logger.h"
#include "core/processWideState.h"
#include "core/stringUtilities.h"
#include "net/TQserializableFactory.h"

#include <QStringView>
#include <QtGlobal>

#include <algorithm>

namespace pax {

namespace {

constexpr qint32 kBufferSendSize = 64000;

// Every node must pick the same colour for a name, so this table and its order never change.
const QList<Color> kUserColors = {
    {127, 0, 0},   {0, 127, 0},   {0, 0, 127},   {127, 63, 0},  {127, 0, 63},  {63, 127, 0},
    {0, 127, 63},  {63, 0, 127},  {0, 63, 127},  {127, 127, 0}, {127, 0, 127}, {127, 127, 0},
    {0, 127, 255}, {127, 0, 127}, {0, 127, 127}, {190, 63, 0},  {190, 0, 63},  {63, 190, 0},
    {0, 190, 63},  {63, 0, 190},  {0, 63, 190},
};

logger* g_log = nullptr;
bool g_badLocalIP = false;
qint32 g_bufferSendSize = 0;
QList<Color> g_userColorTable;
bool g_started = false;

// A value read before start-up would be a zero send size or an empty colour table, which fails
// far from its cause: a debug build stops here instead.
void requireStarted(const char* value) {
    Q_ASSERT_X(g_started, value, "used before TQNinitializeNetworking");
    Q_UNUSED(value);
}

} // namespace

std::shared_ptr<TQserializableFactory> TQNinitializeNetworking(logger* theLog) {
    g_bufferSendSize = kBufferSendSize;
    g_userColorTable = kUserColors;
    g_log = theLog;
    g_started = true;
    processWideState::registerReset(QStringLiteral("networking"), TQNresetNetworking);
    return TQserializableFactory::registerFactory();
}

void TQNforgetLog(const logger* theLog) {
    if (g_log == theLog) {
        g_log = nullptr;
    }
}

void TQNresetNetworking() {
    g_log = nullptr;
    g_badLocalIP = false;
    g_bufferSendSize = 0;
    g_userColorTable.clear();
    g_started = false;
}

void TQNlog(qint32 level, const QString& source, const QString& text) {
    if (g_log) {
        g_log->log(level, source, text);
    }
}

bool TQNlogs(qint32 level) {
    return g_log && g_log->writes(level);
}

QString TQNplatform() {
    return QString();
}

qint32 TQNbufferSendSize() {
    requireStarted("TQNbufferSendSize");
    return g_bufferSendSize;
}

const QList<Color>& TQNuserColorTable() {
    requireStarted("TQNuserColorTable");
    return g_userColorTable;
}

Color TQNuserColorPickRandom(const QString& name) {
    requireStarted("TQNuserColorPickRandom");
    const qint32 n = qint32(g_userColorTable.size());
    if (n == 0) {
        return Color{}; // before start-up: no table to pick from, and no division by zero
    }
    // h stays within 1..21 and a code point below 0x110000, so h * k fits 32 bits.
    qint32 h = 19;
    for (const char32_t k : QStringView(name).toUcs4()) {
        h = (h * qint32(k)) % n + 1;
    }
    return g_userColorTable.at(h - 1);
}

bool TQNhasNodeFlag(const QString& flags, const QString& flag) {
    return textIndexOf(flags, flag) >= 0;
}

bool TQNbadLocalIP() {
    return g_badLocalIP;
}

void TQNsetBadLocalIP(bool bad) {
    g_badLocalIP = bad;
}

void TQNlogRefusedName(const QString& source, const QString& name) {
    TQNlog(3, source, QStringLiteral("name refused: ") + stringUtilities::escapeForLog(name));
}

} // namespace pax
