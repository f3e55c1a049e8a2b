#pragma once

#include "net/TQencryption.h"

#include <QString>

namespace pax {

// The pass-phrase cipher of type "std": every block sealed on its own by the string cipher
// (random nonce, authenticated), keyed by the workgroup's pass phrase.
class TQencryptionStandard : public TQencryption {
public:
    explicit TQencryptionStandard(QString passPhrase);

    QByteArray encryptBlock(const QByteArray& plain) const override;
    std::optional<QByteArray> decryptBlock(const QByteArray& cipher) const override;
    QString type() const override;

private:
    QString m_password;
};

} // namespace pax
