/*
 * Copies tables and converts them to and from the settings text. Writing joins each key with the
 * typed line that SerializableStuff makes of its value. Reading has a single scanner, readPairs,
 * which passes pairs to a callback; unserializeHash is the callback that stores them. Both
 * directions use CR LF as the boundary, which is why keys containing it are not written.
 */
#include "core/hashStuff.h"

#include "core/SerializableStuff.h"
#include "core/stringUtilities.h"

#include <QStringView>

namespace pax::hashStuff {

namespace {

LogHook g_logHook;

const QString kLineEnd = QStringLiteral("\r\n");

void logSkippedKey(const QString& key) {
    if (g_logHook) {
        g_logHook(3, QStringLiteral("hashStuff"),
                  QStringLiteral("serializeHash: pair left out, its key holds CR LF: ") +
                      stringUtilities::escapeForLog(key));
    }
}

} // namespace

void copyHash(const hash& source, hash& target) {
    const qsizetype count = source.len();
    for (qsizetype i = 0; i < count; ++i) {
        const QString key = source.nthKey(i);
        target.set(key, source.get(key));
    }
}

bool serializePair(QString& text, const QString& key, const Variant& value) {
    if (key.contains(kLineEnd)) {
        logSkippedKey(key);
        return false;
    }
    text += key;
    text += kLineEnd;
    text += SerializableStuff::serializeToString(value);
    return true;
}

QString serializeHash(const hash& table) {
    QString text;
    const qsizetype count = table.len();
    for (qsizetype i = 0; i < count; ++i) {
        const QString key = table.nthKey(i);
        // Tested before get, so the value of a pair that is left out is never fetched;
        // serializePair repeats the test for its direct callers.
        if (key.contains(kLineEnd)) {
            logSkippedKey(key);
            continue;
        }
        serializePair(text, key, table.get(key));
    }
    return text;
}

void unserializeHash(hash& table, const QString& text) {
    readPairs(text, [&table](const QString& key, const Variant& value, QStringView) {
        // Skipping nil keeps whatever the table already holds under this key.
        if (!value.isNil()) {
            table.set(key, value);
        }
    });
}

bool readPairs(const QString& text, const PairTaker& take) {
    const QStringView all(text);
    qsizetype position = 0;
    while (position < all.size()) {
        const qsizetype keyEnd = all.indexOf(kLineEnd, position);
        if (keyEnd < 0) {
            return false;
        }
        const QString key = all.sliced(position, keyEnd - position).toString();
        // Steps over the CR LF: a key "a" at position 0 has keyEnd 1, so its value line starts at
        // 3. If the text stops there, the slice is empty.
        const qsizetype lineStart = keyEnd + 2;
        Variant value;
        const qsizetype lineLength = SerializableStuff::readTypedLine(all.sliced(lineStart), value);
        if (lineLength == 0) {
            return false; // the last value line lacks its CR LF
        }
        position = lineStart + lineLength;
        // The line is a view into text, so a taker that keeps it must copy it.
        take(key, value, all.sliced(lineStart, lineLength));
    }
    return true;
}

void setLogHook(LogHook hook) {
    g_logHook = std::move(hook);
}

} // namespace pax::hashStuff
