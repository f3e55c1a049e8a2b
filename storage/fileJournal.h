#pragma once

#include "core/Dictionary.h"

#include <QHash>
#include <QString>
#include <QStringView>

#include <cstddef>
#include <unordered_set>
#include <utility>
#include <vector>

namespace pax {

// The bookkeeping of a journalled store (fileHash::setJournalled): the keys set or removed since
// the file was last written, the keys whose objects were handed out (they may have been changed
// in place), a digest of each object's line as the file last got it, and how much was appended
// since the file was last written whole. Objects are known by their address while the table
// holds them.
class fileJournal {
public:
    // The text of one write and the digest each object's line has once it is in the file.
    struct Batch {
        QString text;
        std::vector<std::pair<const void*, size_t>> digests;
    };

    // Appends grow the file up to the size of the whole table, at least this, before it is
    // written whole again.
    static constexpr qint64 kMinimumAppended = 64 * 1024;

    void changed(const QString& key, bool removed);
    // tableSize bounds the list of handed-out keys: past it, every object is looked at.
    void handedOut(const QString& key, qsizetype tableSize);
    // value leaves the table; its digest goes with it.
    void forget(const Variant& value);
    // Everything at once (a clear, a failed append): the next write is whole.
    void wholeWriteNeeded();

    // Whether the next write is whole: asked for, or appending pendingBytes would let the
    // appended part outgrow the whole table.
    bool wholeWriteDue(qint64 pendingBytes) const;

    // The pairs to append: the changed keys in the order of their last change (a removed key
    // as its pair with marker; one removed and set again as that pair, then its own), then the
    // handed-out objects whose line differs from the one the file has. Empty: nothing changed.
    Batch pending(const Dictionary& table, const Variant& marker) const;
    // Every pair of the table.
    static Batch whole(const Dictionary& table);

    // The batch reached the file in bytes bytes, appended or as the whole file.
    void wrote(const Batch& batch, qint64 bytes, bool whole);

    // A load read a pair whose object the table now holds.
    void loadedObject(const void* object, QStringView line);
    // The load is over: the file's length, the pairs it held, how many the table holds, and
    // whether the file ended with a whole pair (a cut-off end is written over by a whole write).
    void loaded(qint64 bytes, qsizetype pairs, qsizetype held, bool clean);

private:
    struct Change {
        QString key;
        bool removed;
    };

    static size_t digestOf(QStringView line);
    // Adds the pair to batch, with its digest when the value is an object; false when the key
    // cannot be written.
    static bool add(Batch& batch, const QString& key, const Variant& value);
    void addHandedOut(Batch& batch, const QString& key, const Variant& value,
                      std::unordered_set<const void*>& seen) const;

    std::vector<Change> m_changes;
    std::vector<QString> m_handedOut;
    bool m_allHandedOut = false;
    bool m_wholeDue = false;  // asked for
    bool m_fileKnown = false; // the file was read or written whole
    qint64 m_wholeBytes = 0;
    qint64 m_appendedBytes = 0;
    QHash<const void*, size_t> m_written; // smaller than a std::unordered_map per entry
};

} // namespace pax
