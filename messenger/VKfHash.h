#pragma once

#include "storage/fHash.h"

#include <memory>

namespace pax {

class TQmessage;

// The message store: one file per message id (escaped as every one-file-per-key store escapes
// its keys), each holding the message as a "TQme" object line.
class VKfHash : public fHash {
public:
    VKfHash(const QString& folder, const QString& creator, const QString& fileType,
            std::shared_ptr<Files> files = defaultFiles());

    // The message stored under the key; null when there is no file, it cannot be read or it
    // holds anything but a message.
    std::shared_ptr<TQmessage> getM(const QString& key) const;

    // A number that no other state of any message store has had: it changes with every write,
    // deletion and clearing through this object, so what was read from the store stays true
    // while the stamp stands.
    quint64 stamp() const { return m_stamp; }

    void set(const QString& key, const Variant& value) override;
    bool put(const QString& key, const Variant& value) override;
    void deleteKey(const QString& key) override;
    void clear() override;

private:
    void changed();

    quint64 m_stamp;
};

} // namespace pax
