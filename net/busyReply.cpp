/*
 * Builds the fixed reply and error texts and recognises a busy outcome by comparing whole strings,
 * so a changed wording must come from these same functions.
 */
#include "net/busyReply.h"

namespace pax {

QString TQNbusyReply() {
    return QStringLiteral("busy");
}

QString TQNclosedBeforeReply() {
    return QStringLiteral("connection closed before the reply");
}

QString TQNrefusalResult(const QString& text) {
    return QStringLiteral("recipient did not accept the message and gave the error message: ") +
           text;
}

bool TQNisBusyResult(const QString& error) {
    return error == TQNclosedBeforeReply() || error == TQNrefusalResult(TQNbusyReply());
}

} // namespace pax
