#pragma once

#include "core/Variant.h"
#include "core/hash.h"

#include <QString>
#include <QStringView>

#include <functional>

namespace pax::hashStuff {

// Sets every pair of source into target; target keys that source lacks stay, objects are shared.
void copyHash(const hash& source, hash& target);

// The settings text form: per pair in index order the key line and the value's typed line, each
// ended by CR LF; a value without a typed form gives an empty line. A key holding CR LF cannot be
// read back, so its pair is left out and logged at level 3 through the log hook.
QString serializeHash(const hash& table);

// One pair of the settings text form added to text; false, with nothing added and the omission
// logged, when the key holds CR LF.
bool serializePair(QString& text, const QString& key, const Variant& value);

// Reads the settings text form into table without emptying it first: keys read replace their
// values, other keys stay. Pairs whose value line is empty, unreadable or lacks its CR LF are
// dropped.
void unserializeHash(hash& table, const QString& text);

// Hands each pair of the settings text form to take, in order: the key, the value (nil when its
// line is empty or unreadable) and the value line with its CR LF. True when the text ends right
// after a whole pair; a pair cut short at the end is not handed on.
using PairTaker = std::function<void(const QString& key, const Variant& value, QStringView line)>;
bool readPairs(const QString& text, const PairTaker& take);

// Where this module's log entries go (level, source, text); an empty hook logs nothing. The
// application points it at its logger; tests reset it with an empty hook.
using LogHook = std::function<void(qint32 level, const QString& source, const QString& text)>;
void setLogHook(LogHook hook);

} // namespace pax::hashStuff
