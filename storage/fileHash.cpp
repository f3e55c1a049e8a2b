/*
 * Keeps a table in memory and writes it to one file: whole, enciphered, or as a journal of
 * appended changes. Changes are applied at once or, while a save runs, queued; the apply methods
 * also tell the journal what the next save has to write. Both kinds of save share runSaveCycle,
 * which writes again when another save was asked for meanwhile. What save writes is read by load,
 * and what saveEncrypted writes by loadEncrypted, with the same password.
 */
#include "storage/fileHash.h"

#include "core/Exceptions.h"
#include "core/hashStuff.h"
#include "core/logger.h"
#include "platform/StringCipher.h"
#include "storage/FileTypes.h"
#include "storage/groupCommit.h"

#include <QFileInfo>

namespace pax {

fileHash::fileHash(const QString& file, const QString& fileType) {
    bindFile(file, fileType);
}

fileHash::~fileHash() {
    // The commit was given this pointer and callbacks into the store, so it must drop them before
    // the store is gone.
    if (m_commit) {
        m_commit->forget(this);
    }
}

void fileHash::setCommit(std::shared_ptr<groupCommit> commit) {
    if (m_commit) {
        m_commit->forget(this);
    }
    m_commit = std::move(commit);
}

void fileHash::bindFile(const QString& file, const QString& fileType) {
    m_file = file;
    m_fileType = fileType;
}

void fileHash::setFiles(std::shared_ptr<Files> files) {
    m_files = files ? std::move(files) : defaultFiles();
}

void fileHash::set(const QString& key, const Variant& value) {
    if (m_amSaving) {
        m_commandQueue.push_back({Verb::Set, key, value});
    } else {
        applySet(key, value);
    }
}

void fileHash::deleteKey(const QString& key) {
    if (m_amSaving) {
        m_commandQueue.push_back({Verb::Delete, key, Variant()});
    } else {
        applyDelete(key);
    }
}

void fileHash::clear() {
    if (m_amSaving) {
        // What was queued before no longer matters.
        m_commandQueue.clear();
        // The clear takes its place in the queue so that later changes survive it: set a, clear,
        // set b leaves only b of the queued keys.
        m_commandQueue.push_back({Verb::Clear, QString(), Variant()});
    } else {
        applyClear();
    }
}

Variant fileHash::get(const QString& key) const {
    Variant value = aHash::get(key);
    // A caller can change an object it holds without calling set, so the journal is told which key
    // was handed out.
    if (m_journalled && value.isObject()) {
        m_journal.handedOut(key, len());
    }
    return value;
}

void fileHash::noteChanged(const QString& key) {
    if (m_journalled) {
        m_journal.changed(key, false);
    }
}

void fileHash::applySet(const QString& key, const Variant& value) {
    if (m_journalled) {
        // The old value must be fetched before aHash::set replaces it. Setting an equal value
        // keeps what the journal knows of it, yet the key still counts as changed.
        const Variant old = theHash().value(key);
        if (!(old == value)) {
            m_journal.forget(old);
        }
        m_journal.changed(key, false);
    }
    aHash::set(key, value);
}

void fileHash::applyDelete(const QString& key) {
    // A key the table does not hold needs no deletion in the journal.
    if (m_journalled && theHash().hasKey(key)) {
        m_journal.forget(theHash().value(key));
        m_journal.changed(key, true);
    }
    aHash::deleteKey(key);
}

void fileHash::applyClear() {
    if (m_journalled) {
        m_journal.wholeWriteNeeded();
    }
    aHash::clear();
}

void fileHash::doQueue() {
    while (!m_commandQueue.empty()) {
        const QueuedChange change = std::move(m_commandQueue.front());
        m_commandQueue.pop_front();
        // The apply methods are called directly because m_amSaving is still true during a save:
        // set would put the change back in the queue and this loop would not end.
        switch (change.verb) {
        case Verb::Set:
            applySet(change.key, change.value);
            break;
        case Verb::Delete:
            applyDelete(change.key);
            break;
        case Verb::Clear:
            applyClear();
            break;
        }
    }
}

bool fileHash::save() {
    if (m_journalled) {
        return runSaveCycle([this] { return writeJournal(); });
    }
    return runSaveCycle(
        [this] { return writeTable([](const QByteArray& plain) { return plain; }); });
}

bool fileHash::saveEncrypted() {
    return runSaveCycle([this] {
        return writeTable([this](const QByteArray& plain) {
            return StringCipher::Encrypt(plain, m_cipherPassword, 0);
        });
    });
}

bool fileHash::runSaveCycle(const std::function<bool()>& write) {
    requireFile();
    // A save asked for during a save only leaves a mark for the running cycle. True here means
    // accepted, not yet written.
    if (m_amSaving) {
        m_needSave = true;
        return true;
    }
    m_amSaving = true;
    bool written = false;
    try {
        do {
            // Reset before the write, so that a request arriving during it brings another round.
            // If a set and a save arrive during the first write, the set is queued, applied by
            // doQueue and written in the second round. A set alone stays in memory until the next
            // save.
            m_needSave = false;
            written = write();
            doQueue();
        } while (m_needSave);
    } catch (...) {
        // The save ends here; the changes that arrived meanwhile still reach the table.
        m_amSaving = false;
        m_needSave = false;
        doQueue();
        throw;
    }
    m_amSaving = false;
    return written;
}

bool fileHash::writeTable(const Encoder& encode) {
    return writeWhole(encode(hashStuff::serializeHash(*this).toUtf8()));
}

bool fileHash::writeWhole(const QByteArray& bytes) {
    if (m_files->replaceFile(m_file, bytes, FileTypes::byName(m_fileType))) {
        return true;
    }
    writeFailed();
    return false;
}

void fileHash::writeFailed() {
    if (m_commit) {
        m_commit->failed(this, [this] { return save(); });
    }
    if (m_log) {
        m_log->log(3, QStringLiteral("fileHash"),
                   QStringLiteral("could not write ") + QFileInfo(m_file).fileName());
    }
}

// The changes go to the end of the file in one append, synced at once or by the commit; the
// whole table is written instead when the appended part would outgrow it, after a clear, when
// the file is gone, or when the sync of an earlier append failed.
bool fileHash::writeJournal() {
    if (m_commit && m_commit->takeSyncFailure(m_file)) {
        m_journal.wholeWriteNeeded();
    }
    fileJournal::Batch batch;
    QByteArray bytes;
    // Asked twice: with 0, whether a whole write is due already, which spares building the batch;
    // then with the batch's size, whether appending it would be too much.
    bool whole = m_journal.wholeWriteDue(0);
    if (!whole) {
        batch = m_journal.pending(theHash(), deletionMarker());
        // Nothing has changed, so the file is left alone and the save counts as done.
        if (batch.text.isEmpty()) {
            return true;
        }
        bytes = batch.text.toUtf8();
        whole = m_journal.wholeWriteDue(bytes.size());
    }
    if (!whole) {
        if (m_files->appendToFile(m_file, bytes, !m_commit)) {
            m_journal.wrote(batch, bytes.size(), false);
            if (m_commit) {
                m_commit->appended(this, m_files, m_file, [this] { return save(); });
            }
            return true;
        }
        // Whatever a failed append left at the end must not spoil later appends, so the next
        // write is whole; a file that is gone is written whole at once.
        m_journal.wholeWriteNeeded();
        if (m_files->exists(m_file)) {
            writeFailed();
            return false;
        }
    }
    batch = fileJournal::whole(theHash());
    bytes = batch.text.toUtf8();
    if (!writeWhole(bytes)) {
        return false;
    }
    // The journal hears of a batch only after its write succeeded, so a failed write does not mark
    // the changes as saved.
    m_journal.wrote(batch, bytes.size(), true);
    return true;
}

bool fileHash::load() {
    removeStaleTemporaries();
    QByteArray bytes;
    if (!readFile(bytes)) {
        return false;
    }
    if (m_journalled) {
        loadJournal(bytes);
    } else {
        hashStuff::unserializeHash(*this, QString::fromUtf8(bytes));
    }
    return true;
}

// Later pairs of a key replace earlier ones (the appended changes come after the table they
// change); the digests of the lines read let a later save skip objects that did not change.
void fileHash::loadJournal(const QByteArray& bytes) {
    qsizetype pairs = 0;
    const bool clean = hashStuff::readPairs(
        QString::fromUtf8(bytes),
        [this, &pairs](const QString& key, const Variant& value, QStringView line) {
            ++pairs;
            takeLoadedPair(key, value);
            // Looked up again because taking the pair may have deleted the key, as a nil value
            // does. Only an object that is now in the table is tied to the line it came from.
            const Variant held = theHash().value(key);
            if (held.isObject() && held == value) {
                m_journal.loadedObject(held.toObject().get(), line);
            }
        });
    // pairs counts the pairs read and len() the keys left: a file setting a, b and a again gives 3
    // and 2.
    m_journal.loaded(bytes.size(), pairs, len(), clean);
}

void fileHash::takeLoadedPair(const QString& key, const Variant& value) {
    loadedPair(key, value);
}

void fileHash::loadedPair(const QString& key, const Variant& value) {
    // The earlier value is forgotten while the table still holds it; afterwards it could no longer
    // be looked up.
    m_journal.forget(theHash().value(key));
    if (value.isNil()) {
        aHash::deleteKey(key);
    } else {
        aHash::set(key, value);
    }
}

bool fileHash::loadEncrypted() {
    removeStaleTemporaries();
    QByteArray bytes;
    if (!readFile(bytes)) {
        return false;
    }
    bool deciphered = false;
    const QByteArray plain = StringCipher::Decrypt(bytes, m_cipherPassword, 0, &deciphered);
    // The flag decides, not the bytes. Returning here leaves the table as it was before the call.
    if (!deciphered) {
        return false;
    }
    hashStuff::unserializeHash(*this, QString::fromUtf8(plain));
    return true;
}

void fileHash::removeStaleTemporaries() const {
    // Runs before requireFile, so a missing name is passed over here and makes readFile throw.
    if (!m_file.isEmpty()) {
        m_files->removeStaleTemporaries(QFileInfo(m_file).absolutePath());
    }
}

bool fileHash::readFile(QByteArray& bytes) const {
    requireFile();
    std::optional<QByteArray> content = m_files->readFile(m_file);
    if (!content) {
        return false;
    }
    bytes = std::move(*content);
    return true;
}

void fileHash::requireFile() const {
    if (m_file.isEmpty()) {
        throw NilObjectException("fileHash: the store has no file");
    }
}

} // namespace pax
