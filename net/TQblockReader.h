#pragma once

#include <QByteArray>
#include <QString>

#include <memory>

namespace pax {

class TQencryption;

// Takes the framed blocks of an encrypted connection apart and decrypts them one at a time. It
// holds at most one incomplete block beyond what the caller has not asked for yet; a block longer
// than the limit is refused, never buffered.
class TQblockReader {
public:
    enum class Result { Block, NeedMore, Failed };

    explicit TQblockReader(std::shared_ptr<const TQencryption> crypter);

    void append(const QByteArray& bytes);
    // The next complete block, decrypted, in plain. Empty blocks are passed over. After Failed,
    // error() holds the reason to refuse the connection and every later call fails again.
    Result next(QByteArray& plain);

    const QString& error() const { return m_error; }
    qsizetype buffered() const { return m_buffer.size() - m_at; }

private:
    Result fail(const QString& reason);

    std::shared_ptr<const TQencryption> m_crypter;
    QByteArray m_buffer;
    qsizetype m_at = 0;           // bytes of m_buffer already taken
    qsizetype m_blockLength = -1; // length of the block whose prefix was read; -1 while none
    QString m_error;
};

} // namespace pax
