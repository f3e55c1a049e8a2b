#pragma once

#include "core/Dictionary.h"

#include <QByteArray>
#include <QString>

namespace pax::stringUtilities {

// Number texts of every stored and transmitted value.
// integerToString: a minus sign when negative, then the decimal digits ("0" for zero).
QString integerToString(qint32 value);
// doubleToString: the value rounded to a whole number (halves away from zero), decimal digits
// only: no grouping, no decimal point, no exponent ("0" for zero).
QString doubleToString(double value);

// Every item of text split at separator (found without letter case) becomes a key with the
// value true; empty items included. An empty separator leaves the whole text one item.
Dictionary splitToDictionaryKeys(const QString& text, const QString& separator);
// key pairSeparator value, items joined by itemSeparator, in the dictionary's order.
QString joinDictionary(const Dictionary& dictionary, const QString& pairSeparator,
                       const QString& itemSeparator);
// The inverse of joinDictionary; values are texts, items without the pair separator are dropped.
// Both separators match exactly (letter case counts).
Dictionary splitToDictionary(const QString& text, const QString& pairSeparator,
                             const QString& itemSeparator);
// Splits text at the first separator (exact match); false and key, value untouched when absent.
bool splitPair(const QString& text, QString& key, QString& value, const QString& separator);

// The earliest web address, "www." word or mail address at or after start (0-based, in QString
// characters, as a text field selects). On success start and length select it; otherwise both
// are unchanged. Walk a text by calling again with start advanced by length.
bool findURL(const QString& text, qsizetype& start, qsizetype& length);

// The value of one hexadecimal digit (either letter case), or -1 for any other character.
int hexDigit(QChar c);

// Text made safe for one log line: backslashes doubled, control characters shown as \xNN.
QString escapeForLog(const QString& text);

// A copy that shares no storage with the argument.
QString stringClone(const QString& text);

// The encodings a byte text may carry before it is brought to UTF-8.
enum class TextEncoding { Unknown, UTF8, MacRoman, Latin1 };
// Brings bytes to UTF-8 in place: UTF-8 and unknown bytes stay as they are (unknown ones are
// declared UTF-8), the others are converted.
void stringToUTF8(QByteArray& bytes, TextEncoding encoding);

} // namespace pax::stringUtilities
