#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

namespace pax::CRLFstuff {

// Folds a text into one line: every backslash is doubled and every CR LF pair becomes a
// backslash and "n"; everything else, a lone CR or LF included, is kept. CR, LF and backslash are
// ASCII, so the text and byte forms escape the same.
QString CRLFencoder(QStringView text);
QByteArray CRLFencoder(const QByteArray& bytes);

// The inverse of CRLFencoder. A backslash followed by anything but a backslash or "n" is kept.
QString CRLFdecoder(QStringView text);
QByteArray CRLFdecoder(const QByteArray& bytes);

// The same escaping appended to out, so a caller building a larger text needs no temporary.
void appendEncoded(QString& out, QStringView text);
void appendDecoded(QString& out, QStringView text);

} // namespace pax::CRLFstuff
