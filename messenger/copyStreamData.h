#pragma once

#include <QString>

class QIODevice;

namespace pax {

class TQtransferProgress;
class attachmentStream;

namespace attachmentsStuff {

// The largest piece copyStreamData holds at a time.
constexpr qint64 copyChunk = 32000;

// Copies length bytes of source into destination in pieces of at most copyChunk, advancing the
// progress item progressID (when progress is given) by the bytes of each piece. A source that
// ends early gives fewer bytes. Answers the bytes copied.
qint64 copyStreamData(QIODevice& source, attachmentStream& destination, qint64 length,
                      const QString& progressID, TQtransferProgress* progress);

} // namespace attachmentsStuff
} // namespace pax
