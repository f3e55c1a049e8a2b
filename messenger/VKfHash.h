#pragma once

#include "storage/fHash.h"

#include <memory>

namespace pax {

class TQmessage;

// The message store: one file per message id (escaped as every one-file-per-key store escapes
// its keys), each holding the message as a "TQme" object line.
class VKfHash : public fHash {
public:
    using fHash::fHash;

    // The message stored under the key; null when there is no file, it cannot be read or it
    // holds anything but a message.
    std::shared_ptr<TQmessage> getM(const QString& key) const;
};

} // namespace pax
