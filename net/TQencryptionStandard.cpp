#include "net/TQencryptionStandard.h"

#include "platform/StringCipher.h"
#include "storage/betaStuff.h"

#include <exception>

namespace pax {

TQencryptionStandard::TQencryptionStandard(QString passPhrase)
    : m_password(std::move(passPhrase)) {}

QByteArray TQencryptionStandard::encryptBlock(const QByteArray& plain) const {
    try {
        return StringCipher::Encrypt(plain, m_password, 0);
    } catch (const std::exception& e) {
        betaStuff::betaException(e, QStringLiteral("encryptBlock"));
        return QByteArray();
    }
}

std::optional<QByteArray> TQencryptionStandard::decryptBlock(const QByteArray& cipher) const {
    try {
        bool ok = false;
        QByteArray plain = StringCipher::Decrypt(cipher, m_password, 0, &ok);
        if (!ok) {
            return std::nullopt;
        }
        return plain;
    } catch (const std::exception& e) {
        betaStuff::betaException(e, QStringLiteral("decryptBlock"));
        return std::nullopt;
    }
}

QString TQencryptionStandard::type() const {
    return QStringLiteral("std");
}

} // namespace pax
