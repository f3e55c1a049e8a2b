#pragma once

#include <QString>
#include <QStringList>

#include <memory>

namespace pax {

class TQenvelope;
class storedHash;

// One pass over the envelope store's keys as they were when the iterator was made: keys deleted
// since come back as nil steps, keys added since are not visited. The folder-settings file of
// the system's file browser is never a key.
class TQenvelopeIterator {
public:
    explicit TQenvelopeIterator(std::shared_ptr<storedHash> store);

    // False once every key has been visited (envelope untouched); otherwise true, with the
    // envelope stored under the next key, or null when that key holds no readable envelope.
    bool nextEnvelope(std::shared_ptr<TQenvelope>& envelope);
    // The key of the last step, so a caller that got null can still name the entry.
    const QString& lastKeyDelivered() const { return m_lastKey; }

private:
    QStringList m_keys;
    std::shared_ptr<storedHash> m_hash;
    qsizetype m_index = 0;
    QString m_lastKey;
};

} // namespace pax
