/*
 * Finds the word around a position by scanning left and right from it over an unbroken run of word
 * characters, after clamping the position into the text.
 */
#include "controls/editFieldUtils.h"

#include <algorithm>

namespace pax::editFieldUtils {

bool isWordCharacter(QChar c) {
    const char16_t u = c.unicode();
    return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || u == u'\'';
}

qint32 editFieldFindWordStart(const QString& t, qint32 p) {
    qint32 s = std::clamp(p, 0, qint32(t.size()));
    while (s > 0 && isWordCharacter(t.at(s - 1))) {
        --s;
    }
    return s;
}

qint32 editFieldFindWordEnd(const QString& t, qint32 p) {
    qint32 e = std::clamp(p, 0, qint32(t.size()));
    while (e < t.size() && isWordCharacter(t.at(e))) {
        ++e;
    }
    return e;
}

// In "it's 5", position 2 gives start 0 and length 4; position 5, before the digit, gives length
// 0.
void editFieldFindWordPosition(const QString& t, qint32& start, qint32& length) {
    const qint32 p = start;
    start = editFieldFindWordStart(t, p);
    length = editFieldFindWordEnd(t, p) - start;
}

} // namespace pax::editFieldUtils
