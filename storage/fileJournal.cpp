/*
 * Works out which pairs an append has to carry and when the file must be written whole instead.
 * Changes and handed-out keys pile up until pending turns them into a batch, which leaves the
 * notes as they are. Once that text is in the file, wrote records its digests and drops the notes,
 * so it must be called only for a write that succeeded. loadedObject and loaded set up the same
 * state from a file that was read.
 */
#include "storage/fileJournal.h"

#include "core/TextCompare.h"
#include "core/hashStuff.h"

#include <QHash>

#include <algorithm>

namespace pax {

namespace {

// Null means there is no object to track; such a value reaches an append only through a noted
// change.
const void* addressOf(const Variant& value) {
    return value.isObject() ? value.toObject().get() : nullptr;
}

} // namespace

// An object stays under its key while it is known here (a rename removes and sets), so its
// line alone tells whether the file has it as it is.
size_t fileJournal::digestOf(QStringView line) {
    return qHash(line);
}

void fileJournal::changed(const QString& key, bool removed) {
    m_changes.push_back({key, removed});
}

void fileJournal::handedOut(const QString& key, qsizetype tableSize) {
    if (m_allHandedOut) {
        return;
    }
    // Repeated keys are not merged, so each call takes a place. With 10 pairs the limit is 64: the
    // 65th call since the last write drops the list, and pending then walks the whole table
    // instead.
    if (qsizetype(m_handedOut.size()) >= std::max<qsizetype>(tableSize, 64)) {
        m_allHandedOut = true;
        m_handedOut.clear();
        return;
    }
    m_handedOut.push_back(key);
}

void fileJournal::forget(const Variant& value) {
    // The digest has to go with the object: a later object could get the same address and would be
    // compared with a line that was never its own.
    if (const void* object = addressOf(value)) {
        m_written.remove(object);
    }
}

void fileJournal::wholeWriteNeeded() {
    m_wholeDue = true;
}

bool fileJournal::wholeWriteDue(qint64 pendingBytes) const {
    // With a whole part of 10,000 bytes the limit is 65,536: 60,000 appended and 5,536 pending
    // still append, one byte more makes the write whole.
    return m_wholeDue || !m_fileKnown ||
           m_appendedBytes + pendingBytes > std::max(m_wholeBytes, kMinimumAppended);
}

bool fileJournal::add(Batch& batch, const QString& key, const Variant& value) {
    const qsizetype start = batch.text.size();
    if (!hashStuff::serializePair(batch.text, key, value)) {
        return false;
    }
    if (const void* object = addressOf(value)) {
        // Leaves out the key and the two characters after it: for a key of 5 the digest starts 7
        // into the pair. The line given to loadedObject has to start at the same point, or
        // untouched objects would count as changed.
        const QStringView line = QStringView(batch.text).sliced(start + key.size() + 2);
        batch.digests.emplace_back(object, digestOf(line));
    }
    return true;
}

fileJournal::Batch fileJournal::pending(const Dictionary& table, const Variant& marker) const {
    // The last change of each key decides its place; an earlier removal adds the marker.
    struct Last {
        QString key;
        bool removed;
        size_t at;
    };
    QHash<QString, Last> last;
    for (size_t at = 0; at < m_changes.size(); ++at) {
        const Change& change = m_changes[at];
        Last& entry = last[foldedKey(change.key)];
        // A removal sticks. After remove B, set A, set B the entries are A at 1 and B, removed, at
        // 2, so the batch gets A's pair, the marker for B, then B's value.
        entry = {change.key, entry.removed || change.removed, at};
    }
    std::vector<Last> ordered(last.cbegin(), last.cend());
    std::sort(ordered.begin(), ordered.end(),
              [](const Last& a, const Last& b) { return a.at < b.at; });

    Batch batch;
    std::unordered_set<const void*> seen;
    for (const Last& change : ordered) {
        const bool held = table.hasKey(change.key);
        if (change.removed || !held) {
            add(batch, change.key, marker);
        }
        if (held) {
            const Variant value = table.value(change.key);
            add(batch, change.key, value);
            if (const void* object = addressOf(value)) {
                // Keeps an object written here as a change from being added again as a handed-out
                // one.
                seen.insert(object);
            }
        }
    }
    if (m_allHandedOut) {
        for (qsizetype i = 0; i < table.count(); ++i) {
            addHandedOut(batch, table.keyAt(i), table.valueAt(i), seen);
        }
    } else {
        for (const QString& key : m_handedOut) {
            addHandedOut(batch, key, table.value(key), seen);
        }
    }
    return batch;
}

// A handed-out object goes into the batch only when its line is not what the file has.
void fileJournal::addHandedOut(Batch& batch, const QString& key, const Variant& value,
                               std::unordered_set<const void*>& seen) const {
    const void* object = addressOf(value);
    if (!object || !seen.insert(object).second) {
        return;
    }
    const qsizetype start = batch.text.size();
    const qsizetype digests = qsizetype(batch.digests.size());
    if (!add(batch, key, value)) {
        return;
    }
    // The pair had to be serialized to get its digest; if that equals the recorded one, text and
    // digest are both taken back. An object with no recorded digest stays in.
    const auto written = m_written.constFind(object);
    if (written != m_written.cend() && *written == batch.digests.back().second) {
        batch.text.truncate(start);
        batch.digests.resize(size_t(digests));
    }
}

fileJournal::Batch fileJournal::whole(const Dictionary& table) {
    Batch batch;
    for (qsizetype i = 0; i < table.count(); ++i) {
        add(batch, table.keyAt(i), table.valueAt(i));
    }
    return batch;
}

void fileJournal::wrote(const Batch& batch, qint64 bytes, bool whole) {
    if (whole) {
        m_written.clear();
        m_wholeBytes = bytes;
        m_appendedBytes = 0;
        m_wholeDue = false;
        m_fileKnown = true;
    } else {
        m_appendedBytes += bytes;
    }
    for (const auto& [object, digest] : batch.digests) {
        m_written[object] = digest;
    }
    // This also drops a note made after the batch was built, so the table must not change between
    // building it and this call.
    m_changes.clear();
    m_handedOut.clear();
    m_allHandedOut = false;
}

void fileJournal::loadedObject(const void* object, QStringView line) {
    m_written[object] = digestOf(line);
}

void fileJournal::loaded(qint64 bytes, qsizetype pairs, qsizetype held, bool clean) {
    // The pairs the table still holds are taken for the whole part, the rest for appends.
    m_wholeBytes = pairs > 0 ? bytes * held / pairs : bytes;
    m_appendedBytes = bytes - m_wholeBytes;
    m_fileKnown = true;
    // A whole write asked for earlier outlives the load.
    m_wholeDue = m_wholeDue || !clean;
}

} // namespace pax
