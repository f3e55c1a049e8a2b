#include "messenger/TQenvelopeIterator.h"

#include "core/TextCompare.h"
#include "messenger/TQenvelope.h"
#include "storage/storedHash.h"

namespace pax {

TQenvelopeIterator::TQenvelopeIterator(std::shared_ptr<storedHash> store)
    : m_hash(std::move(store)) {
    // The keys come from one listing of the folder: asking the store key by key would list the
    // folder once per key.
    QStringList keys;
    m_hash->store()->keysAsStringList(keys);
    for (const QString& key : keys) {
        if (!textEquals(key, QStringLiteral(".DS_store"))) {
            m_keys.append(key);
        }
    }
}

bool TQenvelopeIterator::nextEnvelope(std::shared_ptr<TQenvelope>& envelope) {
    if (m_index >= m_keys.size()) {
        return false;
    }
    m_lastKey = m_keys.at(m_index++);
    envelope = m_hash->get(m_lastKey).objectAs<TQenvelope>();
    return true;
}

} // namespace pax
