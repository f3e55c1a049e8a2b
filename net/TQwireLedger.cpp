#include "net/TQwireLedger.h"

namespace pax {

void TQwireLedger::record(qint64 wireBytes, qint64 plainBytes) {
    if (wireBytes > 0) {
        m_chunks.push_back(Chunk{wireBytes, plainBytes});
    }
}

qint64 TQwireLedger::sent(qint64 wireBytes) {
    qint64 plain = 0;
    while (wireBytes > 0 && !m_chunks.empty()) {
        Chunk& chunk = m_chunks.front();
        const qint64 taken = qMin(wireBytes, chunk.wire - chunk.wireSent);
        wireBytes -= taken;
        chunk.wireSent += taken;
        // Rounded down until the chunk is complete, so the count never runs ahead of the message.
        const qint64 counted = chunk.plain * chunk.wireSent / chunk.wire;
        plain += counted - chunk.plainCounted;
        chunk.plainCounted = counted;
        if (chunk.wireSent == chunk.wire) {
            m_chunks.pop_front();
        }
    }
    return plain;
}

} // namespace pax
