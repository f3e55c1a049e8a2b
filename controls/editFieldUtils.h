#pragma once

#include <QString>

namespace pax::editFieldUtils {

// Word characters are the letters a to z of either case and the apostrophe; everything else,
// digits included, ends a word. Positions are 0-based; the end is exclusive.
bool isWordCharacter(QChar c);
qint32 editFieldFindWordStart(const QString& t, qint32 p);
qint32 editFieldFindWordEnd(const QString& t, qint32 p);
// On entry start holds a position; on return start and length hold the word around it.
void editFieldFindWordPosition(const QString& t, qint32& start, qint32& length);

} // namespace pax::editFieldUtils
