/*
 * Turns a byte stream into decrypted blocks: append() queues bytes, and next() is called until it
 * answers NeedMore, taking a length prefix and then that many sealed bytes. Position and pending
 * length last between calls, so input may be split anywhere.
 */
#include "net/TQblockReader.h"

#include "net/TQencryption.h"
#include "net/TQwireText.h"

namespace pax {

TQblockReader::TQblockReader(std::shared_ptr<const TQencryption> crypter)
    : m_crypter(std::move(crypter)) {}

void TQblockReader::append(const QByteArray& bytes) {
    if (!m_error.isEmpty()) {
        return;
    }
    // Taken bytes go before new ones come, so the buffer never grows past what is unread.
    if (m_at > 0) {
        m_buffer.remove(0, m_at);
        m_at = 0;
    }
    m_buffer += bytes;
}

TQblockReader::Result TQblockReader::next(QByteArray& plain) {
    while (m_error.isEmpty()) {
        // A prefix is read once: with a length of 100 and 60 bytes buffered, the next call goes
        // straight to the size check.
        if (m_blockLength < 0) {
            qsizetype prefixLength = 0;
            switch (TQwireText::readBlockPrefix(m_buffer, m_at, m_blockLength, prefixLength)) {
            case TQwireText::Prefix::Incomplete:
                return Result::NeedMore;
            case TQwireText::Prefix::Malformed:
                return fail(QStringLiteral("bad cryptformat"));
            case TQwireText::Prefix::Complete:
                break;
            }
            if (m_blockLength > TQencryption::maxBlockBytes) {
                return fail(QStringLiteral("block too large"));
            }
            m_at += prefixLength;
        }
        if (buffered() < m_blockLength) {
            return Result::NeedMore;
        }
        const QByteArray sealed = m_buffer.sliced(m_at, m_blockLength);
        m_at += m_blockLength;
        // Reset before the empty-block check, since a length left at 0 would keep the loop
        // spinning.
        m_blockLength = -1;
        if (sealed.isEmpty()) {
            continue;
        }
        auto opened = m_crypter->decryptBlock(sealed);
        if (!opened) {
            return fail(QStringLiteral("unable to decrypt block"));
        }
        plain = std::move(*opened);
        return Result::Block;
    }
    return Result::Failed;
}

TQblockReader::Result TQblockReader::fail(const QString& reason) {
    // The non-empty reason is itself the failed state that append() and next() test.
    m_error = reason;
    m_buffer.clear();
    m_at = 0;
    return Result::Failed;
}

} // namespace pax
