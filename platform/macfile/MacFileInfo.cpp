/*
 * Converts dates and four-character codes to the numbers Mac metadata uses; "TEXT" becomes
 * 0x54455854 and back.
 */
#include "platform/macfile/MacFileInfo.h"

#include <QDateTime>

namespace pax {

qint64 macDates::fromDateTime(const QDateTime& dateTime) {
    if (!dateTime.isValid()) {
        return 0;
    }
    return dateTime.toSecsSinceEpoch() + unixEpochOffset;
}

quint32 osTypeFromBytes(const char* fourBytes) {
    quint32 code = 0;
    for (int i = 0; i < 4; ++i) {
        // Without the cast, a character above 0x7f could sign-extend and overwrite the characters
        // already shifted in.
        code = (code << 8) | static_cast<quint8>(fourBytes[i]);
    }
    return code;
}

void osTypeToBytes(quint32 code, char* fourBytes) {
    for (int i = 0; i < 4; ++i) {
        fourBytes[i] = static_cast<char>((code >> (24 - 8 * i)) & 0xff);
    }
}

} // namespace pax
