/*
 * Provides the identity cipher and the framing that derived ciphers share: encryptForSend calls
 * the virtual encryptBlock for each piece and puts the length before the result.
 */
#include "net/TQencryption.h"

#include "core/reportFailures.h"

#include <exception>

namespace pax {

namespace {

QByteArray framedBlock(const QByteArray& sealed) {
    const QByteArray length = QByteArray::number(sealed.size());
    QByteArray framed;
    framed.reserve(length.size() + 1 + sealed.size());
    framed += length;
    framed += '.';
    framed += sealed;
    return framed;
}

} // namespace

QByteArray TQencryption::encryptBlock(const QByteArray& plain) const {
    return plain;
}

std::optional<QByteArray> TQencryption::decryptBlock(const QByteArray& cipher) const {
    return cipher;
}

QString TQencryption::type() const {
    return QString();
}

QByteArray TQencryption::encryptForSend(const QByteArray& plain) const {
    return reportFailures(QStringLiteral("encryptForSend"), QByteArray(), [&] {
        // This branch also covers empty input, for which the loop below would produce nothing; the
        // identity cipher then gives "0.". Longer input is cut at maxPlainPiece: 20 MiB becomes
        // blocks of 8, 8 and 4 MiB.
        if (plain.size() <= maxPlainPiece) {
            return framedBlock(encryptBlock(plain));
        }
        QByteArray framed;
        for (qsizetype start = 0; start < plain.size(); start += maxPlainPiece) {
            framed += framedBlock(
                encryptBlock(plain.sliced(start, qMin(maxPlainPiece, plain.size() - start))));
        }
        return framed;
    });
}

QByteArray TQencryption::checkText() {
    return QByteArrayLiteral("PXTok");
}

} // namespace pax
