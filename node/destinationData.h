#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

namespace pax {

// A user's roster data: text keys, compared without letter case and kept in their first
// spelling, to text values, in the order the keys came. The directory holds one per user, so
// the entries live in one run of UTF-8 bytes (per entry the key's and the value's lengths, then
// their bytes) rather than in a table per user: nearly all of it is ASCII, a byte a character.
class destinationData {
public:
    qsizetype count() const;
    bool hasKey(const QString& key) const { return find(key).valueAt >= 0; }
    // "" when there is no such key.
    QString value(const QString& key) const;
    // A new key goes last; a known one keeps its place and spelling.
    void setValue(const QString& key, const QString& value);
    // Whether the key was there.
    bool remove(const QString& key);

    // Calls fn(key, value) for each entry in order.
    template <class Fn>
    void forEach(Fn&& fn) const {
        for (qsizetype at = 0; at < m_packed.size();) {
            const Entry entry = entryAt(at);
            fn(QString::fromUtf8(bytesOf(entry.keyAt, entry.keyLength)),
               QString::fromUtf8(bytesOf(entry.valueAt, entry.valueLength)));
            at = entry.valueAt + entry.valueLength;
        }
    }

private:
    struct Entry {
        qsizetype start = -1; // the key's length
        qsizetype keyAt = -1;
        qsizetype keyLength = 0;
        qsizetype valueAt = -1;
        qsizetype valueLength = 0;
    };
    Entry entryAt(qsizetype at) const;
    Entry find(QStringView key) const;
    QByteArrayView bytesOf(qsizetype at, qsizetype length) const {
        return QByteArrayView(m_packed).sliced(at, length);
    }
    // A length takes seven bits a byte, low bits first; the top bit tells that more follow.
    qsizetype lengthAt(qsizetype& at) const;
    static void appendLength(QByteArray& packed, qsizetype length);
    static QByteArray lengthAndBytes(const QByteArray& bytes);

    QByteArray m_packed;
};

} // namespace pax
