#include "node/destinationData.h"

#include "core/TextCompare.h"

namespace pax {

qsizetype destinationData::lengthAt(qsizetype at) const {
    return qsizetype(m_packed.at(at).unicode()) << 16 | m_packed.at(at + 1).unicode();
}

void destinationData::appendLength(QString& packed, qsizetype length) {
    packed.append(QChar(char16_t((length >> 16) & 0xffff)));
    packed.append(QChar(char16_t(length & 0xffff)));
}

destinationData::Entry destinationData::entryAt(qsizetype at) const {
    Entry entry;
    entry.keyLength = lengthAt(at);
    entry.keyAt = at + kLengthChars;
    const qsizetype valueLengthAt = entry.keyAt + entry.keyLength;
    entry.valueLength = lengthAt(valueLengthAt);
    entry.valueAt = valueLengthAt + kLengthChars;
    return entry;
}

destinationData::Entry destinationData::find(QStringView key) const {
    for (qsizetype at = 0; at < m_packed.size();) {
        const Entry entry = entryAt(at);
        if (sameFoldedKey(QStringView(m_packed).sliced(entry.keyAt, entry.keyLength), key)) {
            return entry;
        }
        at = entry.valueAt + entry.valueLength;
    }
    return {};
}

qsizetype destinationData::count() const {
    qsizetype entries = 0;
    forEach([&entries](QStringView, QStringView) { ++entries; });
    return entries;
}

QString destinationData::value(const QString& key) const {
    const Entry entry = find(key);
    return entry.valueAt < 0 ? QString() : m_packed.sliced(entry.valueAt, entry.valueLength);
}

void destinationData::setValue(const QString& key, const QString& value) {
    const Entry entry = find(key);
    if (entry.valueAt < 0) {
        appendLength(m_packed, key.size());
        m_packed.append(key);
        appendLength(m_packed, value.size());
        m_packed.append(value);
    } else if (QStringView(m_packed).sliced(entry.valueAt, entry.valueLength) != value) {
        QString replacement;
        appendLength(replacement, value.size());
        replacement.append(value);
        m_packed.replace(entry.valueAt - kLengthChars, kLengthChars + entry.valueLength,
                         replacement);
    }
    m_packed.squeeze();
}

bool destinationData::remove(const QString& key) {
    const Entry entry = find(key);
    if (entry.valueAt < 0) {
        return false;
    }
    m_packed.remove(entry.keyAt - kLengthChars,
                    entry.valueAt + entry.valueLength - (entry.keyAt - kLengthChars));
    m_packed.squeeze();
    return true;
}

} // namespace pax
