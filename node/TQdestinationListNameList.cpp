#include "node/TQdestinationList.h"

#include "core/CRLFstuff.h"
#include "core/SerializableStuff.h"

#include <algorithm>
#include <limits>
#include <vector>

namespace pax {

namespace {

// One pair of the set: the name, CR LF and the value's typed line, line-escaped, as UTF-8. The
// escaping never joins two pairs, since each pair's text ends with its own CR LF, so the set is
// the pairs one after the other.
QByteArray encodedPair(const QString& name, const Variant& value) {
    QString pair;
    CRLFstuff::appendEncoded(
        pair, QString(name + QStringLiteral("\r\n") + SerializableStuff::serializeToString(value)));
    return pair.toUtf8();
}

// The bytes a pair takes in the message line, where the set is line-escaped once more. Escaped
// text holds no CR LF, so escaping it again only doubles its backslashes.
qint64 wireBytesOf(QByteArrayView pair) {
    return pair.size() + std::count(pair.begin(), pair.end(), '\\');
}

} // namespace

QString TQdestinationList::encodedNameList(qint64 lineLimit, qsizetype& leftOut) {
    if (m_listMadeAt == m_listChanges && m_listLimit == lineLimit) {
        leftOut = m_listLeftOut;
        return QString::fromUtf8(m_listText);
    }
    QByteArray text;
    text.reserve(m_listText.size() + m_listText.size() / 8);
    qint64 bytes = 1 + 2; // the typed string's tag and the line's CR LF
    leftOut = 0;
    // Where each pair lands, noted once the walk is over: the walk reads the last text's places.
    struct Place {
        const TQdestination* user;
        qint32 at;
        qint32 bytes;
    };
    std::vector<Place> places;
    places.reserve(size_t(theHash().count()));
    for (qsizetype i = 0; i < theHash().count(); ++i) {
        const QString& name = theHash().keyAt(i);
        const Variant& value = theHash().valueAt(i);
        const auto d = value.objectAs<TQdestination>();
        const bool kept =
            d && d->listedAt >= 0 && qsizetype(d->listedAt) + d->listedBytes <= m_listText.size();
        const QByteArray made = kept ? QByteArray() : encodedPair(name, value);
        const QByteArrayView pair =
            kept ? QByteArrayView(m_listText).sliced(d->listedAt, d->listedBytes) : made;
        const qint64 more = wireBytesOf(pair);
        const bool fits = bytes + more <= lineLimit &&
                          text.size() + pair.size() <= std::numeric_limits<qint32>::max();
        if (!fits) {
            ++leftOut;
            if (d) {
                places.push_back({d.get(), -1, 0});
            }
            continue;
        }
        bytes += more;
        if (d) {
            places.push_back({d.get(), qint32(text.size()), qint32(pair.size())});
        }
        text.append(pair);
    }
    for (const Place& place : places) {
        place.user->listedAt = place.at;
        place.user->listedBytes = place.bytes;
    }
    // The text is kept until the next list: without the room its growth left (a shrink in place).
    text.squeeze();
    m_listText = std::move(text);
    m_listMadeAt = m_listChanges;
    m_listLimit = lineLimit;
    m_listLeftOut = leftOut;
    return QString::fromUtf8(m_listText);
}

} // namespace pax
