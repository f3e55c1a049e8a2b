#pragma once

#include <QtGlobal>

#include <deque>

namespace pax {

// Turns the bytes a socket reports as sent into the bytes of the message they carried, so that a
// progress display counts the message and not the encryption header and block framing around it.
// Chunks are recorded in the order they are written; a partly sent chunk counts in proportion.
class TQwireLedger {
public:
    // wireBytes go out for plainBytes of the message (0 for the header).
    void record(qint64 wireBytes, qint64 plainBytes);
    // The message bytes carried by the next wireBytes sent.
    qint64 sent(qint64 wireBytes);

private:
    struct Chunk {
        qint64 wire;
        qint64 plain;
        qint64 wireSent = 0;
        qint64 plainCounted = 0;
    };
    std::deque<Chunk> m_chunks;
};

} // namespace pax
