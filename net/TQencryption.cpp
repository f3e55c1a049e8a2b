#include "net/TQencryption.h"

#include "storage/betaStuff.h"

#include <exception>

namespace pax {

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
    try {
        QByteArray framed;
        qsizetype start = 0;
        do {
            const qsizetype length = qMin(maxPlainPiece, plain.size() - start);
            const QByteArray sealed = encryptBlock(plain.sliced(start, length));
            framed += QByteArray::number(sealed.size());
            framed += '.';
            framed += sealed;
            start += length;
        } while (start < plain.size());
        return framed;
    } catch (const std::exception& e) {
        betaStuff::betaException(e, QStringLiteral("encryptForSend"));
        return QByteArray();
    }
}

QByteArray TQencryption::checkText() {
    return QByteArrayLiteral("PXTok");
}

} // namespace pax
