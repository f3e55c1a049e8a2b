/*
 * Keeps key and value pairs end to end in m_packed, each as key length, key bytes, value length,
 * value bytes. Lookups walk from the front, because an entry's start is known only from the
 * lengths before it, so their cost grows with the data. The offsets that find returns hold only
 * until m_packed next changes.
 */
#include "node/destinationData.h"

#include "core/TextCompare.h"

namespace pax {

namespace {

char16_t asciiLower(char16_t c) {
    return c >= u'A' && c <= u'Z' ? char16_t(c + (u'a' - u'A')) : c;
}

// The UTF-8 key equals key without letter case (sameFoldedKey); ASCII keys, nearly all, are
// compared in place. A UTF-8 text has at least as many bytes as UTF-16 characters, and more when
// it is not ASCII, and keys of unlike lengths are never one key.
bool sameKey(QByteArrayView bytes, QStringView key) {
    if (bytes.size() != key.size()) {
        return bytes.size() > key.size() && sameFoldedKey(QString::fromUtf8(bytes), key);
    }
    for (qsizetype i = 0; i < key.size(); ++i) {
        const auto b = char16_t(quint8(bytes[i]));
        const char16_t c = key[i].unicode();
        // With equal sizes, a non-ASCII byte means the stored key has fewer characters than key,
        // so they cannot match.
        if (b >= 0x80) {
            return false;
        }
        // A non-ASCII character can fold to an ASCII one, as the Kelvin sign does to k, so the
        // full comparison decides.
        if (c >= 0x80) {
            return sameFoldedKey(QString::fromUtf8(bytes), key);
        }
        if (asciiLower(b) != asciiLower(c)) {
            return false;
        }
    }
    return true;
}

} // namespace

// Leaves at just past the length it read. The bytes 0xAC 0x02 give 44 + (2 << 7) = 300.
qsizetype destinationData::lengthAt(qsizetype& at) const {
    qsizetype length = 0;
    for (int shift = 0; at < m_packed.size(); shift += 7) {
        const auto byte = quint8(m_packed.at(at++));
        length |= qsizetype(byte & 0x7f) << shift;
        if ((byte & 0x80) == 0) {
            break;
        }
    }
    return length;
}

void destinationData::appendLength(QByteArray& packed, qsizetype length) {
    // The body runs at least once, so a length of 0 still takes one byte.
    do {
        const auto low = char(length & 0x7f);
        length >>= 7;
        packed.append(length != 0 ? char(low | 0x80) : low);
    } while (length != 0);
}

QByteArray destinationData::lengthAndBytes(const QByteArray& bytes) {
    QByteArray packed;
    appendLength(packed, bytes.size());
    return packed + bytes;
}

// Each lengthAt call moves at to the first byte of the text it measures, so the order of these
// steps matters.
destinationData::Entry destinationData::entryAt(qsizetype at) const {
    Entry entry;
    entry.start = at;
    entry.keyLength = lengthAt(at);
    entry.keyAt = at;
    at += entry.keyLength;
    entry.valueLength = lengthAt(at);
    entry.valueAt = at;
    return entry;
}

destinationData::Entry destinationData::find(QStringView key) const {
    for (qsizetype at = 0; at < m_packed.size();) {
        const Entry entry = entryAt(at);
        if (sameKey(bytesOf(entry.keyAt, entry.keyLength), key)) {
            return entry;
        }
        at = entry.valueAt + entry.valueLength;
    }
    // The default entry has valueAt -1, the callers' sign for a missing key; a key with an empty
    // value still has a valueAt above 0.
    return {};
}

qsizetype destinationData::count() const {
    qsizetype entries = 0;
    for (qsizetype at = 0; at < m_packed.size(); ++entries) {
        const Entry entry = entryAt(at);
        at = entry.valueAt + entry.valueLength;
    }
    return entries;
}

QString destinationData::value(const QString& key) const {
    const Entry entry = find(key);
    return entry.valueAt < 0 ? QString()
                             : QString::fromUtf8(bytesOf(entry.valueAt, entry.valueLength));
}

void destinationData::setValue(const QString& key, const QString& value) {
    const Entry entry = find(key);
    const QByteArray bytes = value.toUtf8();
    if (entry.valueAt < 0) {
        const QByteArray keyBytes = key.toUtf8();
        appendLength(m_packed, keyBytes.size());
        m_packed.append(keyBytes);
        appendLength(m_packed, bytes.size());
        m_packed.append(bytes);
    } else if (bytesOf(entry.valueAt, entry.valueLength) != bytes) {
        // The value's length field is replaced along with the value, as its own size can change:
        // 127 takes one byte, 128 takes two.
        const qsizetype lengthAt = entry.keyAt + entry.keyLength;
        m_packed.replace(lengthAt, entry.valueAt + entry.valueLength - lengthAt,
                         lengthAndBytes(bytes));
    }
    m_packed.squeeze();
}

bool destinationData::remove(const QString& key) {
    const Entry entry = find(key);
    if (entry.valueAt < 0) {
        return false;
    }
    // Cuts the whole entry, key length included, so the next one begins exactly at start.
    m_packed.remove(entry.start, entry.valueAt + entry.valueLength - entry.start);
    m_packed.squeeze();
    return true;
}

} // namespace pax
