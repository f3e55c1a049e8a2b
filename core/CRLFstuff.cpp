#include "core/CRLFstuff.h"

namespace pax::CRLFstuff {

namespace {

// Writes the escaped form of [in, end) at out and returns the end of what was written; out must
// have room for twice the input.
template <class Char>
Char* encodeInto(const Char* in, const Char* end, Char* out) {
    while (in != end) {
        if (*in == '\\') {
            *out++ = '\\';
            *out++ = '\\';
            ++in;
        } else if (*in == '\r' && in + 1 != end && in[1] == '\n') {
            *out++ = '\\';
            *out++ = 'n';
            in += 2;
        } else {
            *out++ = *in++;
        }
    }
    return out;
}

// Writes the unescaped form of [in, end) at out; out must have room for the input's length.
template <class Char>
Char* decodeInto(const Char* in, const Char* end, Char* out) {
    while (in != end) {
        if (*in == '\\' && in + 1 != end && in[1] == '\\') {
            *out++ = '\\';
            in += 2;
        } else if (*in == '\\' && in + 1 != end && in[1] == 'n') {
            *out++ = '\r';
            *out++ = '\n';
            in += 2;
        } else {
            *out++ = *in++;
        }
    }
    return out;
}

// Grows out once to its size plus room, lets write fill the room and cuts off what it left over.
template <class Text, class Write>
void appendWith(Text& out, qsizetype room, Write write) {
    if (room == 0) {
        return;
    }
    const qsizetype start = out.size();
    out.resize(start + room);
    const auto* written = write(out.data() + start);
    out.truncate(written - out.constData());
}

} // namespace

void appendEncoded(QString& out, QStringView text) {
    appendWith(out, 2 * text.size(),
               [&](QChar* to) { return encodeInto(text.begin(), text.end(), to); });
}

void appendDecoded(QString& out, QStringView text) {
    appendWith(out, text.size(),
               [&](QChar* to) { return decodeInto(text.begin(), text.end(), to); });
}

QString CRLFencoder(QStringView text) {
    QString out;
    appendEncoded(out, text);
    return out;
}

QString CRLFdecoder(QStringView text) {
    QString out;
    appendDecoded(out, text);
    return out;
}

QByteArray CRLFencoder(const QByteArray& bytes) {
    QByteArray out;
    appendWith(out, 2 * bytes.size(),
               [&](char* to) { return encodeInto(bytes.cbegin(), bytes.cend(), to); });
    return out;
}

QByteArray CRLFdecoder(const QByteArray& bytes) {
    QByteArray out;
    appendWith(out, bytes.size(),
               [&](char* to) { return decodeInto(bytes.cbegin(), bytes.cend(), to); });
    return out;
}

} // namespace pax::CRLFstuff
