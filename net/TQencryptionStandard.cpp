/*
 * Implements the pass-phrase cipher by handing each block to StringCipher with the stored pass
 * phrase; both directions must pass the same arguments, or blocks would not open again.
 */
#include "net/TQencryptionStandard.h"

#include "core/reportFailures.h"
#include "platform/StringCipher.h"

#include <exception>

namespace pax {

TQencryptionStandard::TQencryptionStandard(QString passPhrase)
    : m_password(std::move(passPhrase)) {}

QByteArray TQencryptionStandard::encryptBlock(const QByteArray& plain) const {
    return reportFailures(QStringLiteral("encryptBlock"), QByteArray(),
                          [&] { return StringCipher::Encrypt(plain, m_password, 0); });
}

std::optional<QByteArray> TQencryptionStandard::decryptBlock(const QByteArray& cipher) const {
    return reportFailures(QStringLiteral("decryptBlock"), std::nullopt,
                          [&]() -> std::optional<QByteArray> {
                              bool ok = false;
                              QByteArray plain = StringCipher::Decrypt(cipher, m_password, 0, &ok);
                              // The flag decides, not the size of the result: a block that opens
                              // to zero bytes is a valid empty array, while a failed one gives
                              // nullopt.
                              if (!ok) {
                                  return std::nullopt;
                              }
                              return plain;
                          });
}

QString TQencryptionStandard::type() const {
    return QStringLiteral("std");
}

} // namespace pax
