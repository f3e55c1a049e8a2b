#pragma once

#include <QString>

namespace pax {

class TQmessage;

namespace TQenvelopeStuff {

// The subject line of a message's "text": without a leading "Subject:" prefix, its first line
// when that line is not empty, else the first 127 characters (a leading CR included).
QString envelopeGetSubject(const TQmessage& message);

// Removes a leading "Subject:" (letter case ignored) and the spaces after it; any other text,
// leading spaces included, stays as it is.
void envelopeRemoveSubjectPrefix(QString& text);

} // namespace TQenvelopeStuff
} // namespace pax
