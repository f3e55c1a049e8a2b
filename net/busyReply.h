#pragma once

#include <QString>

namespace pax {

// The refusal a node gives a connection it sheds to keep within its limits: "busy", try again
// shortly. The sender keeps the recipient available.
QString TQNbusyReply();
// The error of a send whose connection was taken and then closed before any reply: the peer is
// there, so this too is taken as busy.
QString TQNclosedBeforeReply();
// The error of a send the recipient refused with text.
QString TQNrefusalResult(const QString& text);
// Whether a send's error means a busy recipient, to be tried again shortly, rather than one that
// is gone or refuses the message.
bool TQNisBusyResult(const QString& error);

} // namespace pax
