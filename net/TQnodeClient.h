#pragma once

#include <QString>

#include <memory>

namespace pax {

class TQencryption;

// What the node asks of the application: a crypter for an encryption type named by a peer's
// connection header.
class TQnodeClient {
public:
    virtual ~TQnodeClient() = default;
    // A new crypter for the type; null with a reason in error when there is none for it.
    virtual std::shared_ptr<TQencryption> TQnodeClientMakeCrypter(const QString& type,
                                                                  QString& error) = 0;
};

} // namespace pax
