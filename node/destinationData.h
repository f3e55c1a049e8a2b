#pragma once

#include <QString>
#include <QStringView>

namespace pax {

// A user's roster data: text keys, compared without letter case and kept in their first
// spelling, to text values, in the order the keys came. The directory holds one per user, so
// the entries live in one text (per entry the key's and the value's lengths, then their
// characters) rather than in a table per user.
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

    // Calls fn(key, value) for each entry in order; the views last while the map is unchanged.
    template <class Fn>
    void forEach(Fn&& fn) const {
        for (qsizetype at = 0; at < m_packed.size();) {
            const Entry entry = entryAt(at);
            fn(QStringView(m_packed).sliced(entry.keyAt, entry.keyLength),
               QStringView(m_packed).sliced(entry.valueAt, entry.valueLength));
            at = entry.valueAt + entry.valueLength;
        }
    }

private:
    struct Entry {
        qsizetype keyAt = -1;
        qsizetype keyLength = 0;
        qsizetype valueAt = -1;
        qsizetype valueLength = 0;
    };
    // Lengths take two characters each, so any text fits.
    static constexpr qsizetype kLengthChars = 2;

    Entry entryAt(qsizetype at) const;
    Entry find(QStringView key) const;
    qsizetype lengthAt(qsizetype at) const;
    static void appendLength(QString& packed, qsizetype length);

    QString m_packed;
};

} // namespace pax
