#pragma once

#include "core/aHash.h"
#include "platform/Files.h"
#include "storage/fileJournal.h"

#include <QByteArray>
#include <QString>

#include <deque>
#include <functional>
#include <memory>

namespace pax {

class groupCommit;
class logger;

// A table kept in one file in the settings text form, read and written whole. While a save runs,
// set, deleteKey and clear are queued and replayed after the write, so the table the save walks
// never changes under it. The store never saves by itself: its owner calls save.
//
// A journalled store (setJournalled) saves by appending the pairs that changed since its last
// write, and writes the whole table only now and then (storage/FORMATS.md). It tells a change
// from set, deleteKey, clear and noteChanged, and from the objects it handed out through get
// (nthValue, nthPair and clone reach them through get): those may have been changed in place,
// so each save compares their lines with what the file has.
class fileHash : public aHash {
public:
    // Bound to the file (an absolute path); a missing file is created with the type and creator
    // of the file type name (FileTypes) by the first save. The file is not read.
    explicit fileHash(const QString& file, const QString& fileType = QStringLiteral("????"));
    ~fileHash() override;

    void set(const QString& key, const Variant& value) override;
    void deleteKey(const QString& key) override;
    void clear() override;
    Variant get(const QString& key) const override;

    // Turns journalled saving on, before the first load; the enciphered forms stay whole.
    void setJournalled(bool on) { m_journalled = on; }
    bool isJournalled() const { return m_journalled; }
    // The object held under key was changed in place: the next save writes it.
    void noteChanged(const QString& key);

    // Merges the file's pairs into the table. False when there was no file to read. Temporary
    // files that a save cut short by a crash left beside the file are removed first. A
    // journalled store takes the pairs in order through takeLoadedPair.
    virtual bool load();
    // Writes the whole table atomically (journalled: appends the changes, synced once), then
    // replays the queued changes. False when the file could not be written (it is then left as
    // it was, and a journalled store keeps the changes for the next save). A save asked for
    // while one runs is done by the running one, once more after its write, and returns true.
    virtual bool save();
    // As load and save, with the text passed through the string cipher under cipherPassword.
    // loadEncrypted reads nothing and returns false when the file does not decipher (another
    // password, altered bytes); the file is left untouched.
    virtual bool loadEncrypted();
    virtual bool saveEncrypted();
    // Applies the queued changes, oldest first.
    virtual void doQueue();

    const QString& file() const { return m_file; }
    const QString& fileType() const { return m_fileType; }
    bool isSaving() const { return m_amSaving; }

    // The pass phrase of the enciphered form: a setting of the store, never logged.
    const QString& cipherPassword() const { return m_cipherPassword; }
    void setCipherPassword(const QString& password) { m_cipherPassword = password; }

    // The file system the store reads and writes; null gives back the real one.
    void setFiles(std::shared_ptr<Files> files);
    Files& files() const { return *m_files; }
    // Failed saves are logged at level 3 when a log is set; it must outlive the store.
    void setLog(logger* log) { m_log = log; }
    // With a commit, a journalled save appends without waiting for the disk and leaves the sync
    // to the commit at the end of the loop turn; a failed save is noted there, and the commit
    // saves again. Null: each append is synced before save returns.
    virtual void setCommit(std::shared_ptr<groupCommit> commit);

protected:
    // A store without a file yet: load and save throw NilObjectException until bindFile.
    fileHash() = default;
    void bindFile(const QString& file, const QString& fileType);

    // What a pair read by a journalled load does: a nil value (an empty or unreadable line)
    // removes the key, any other value sets it. Overrides refuse pairs through loadedPair.
    virtual void takeLoadedPair(const QString& key, const Variant& value);
    // Puts the pair read by a load into the table (nil: removes the key), as no change.
    void loadedPair(const QString& key, const Variant& value);
    // The value a journalled save writes for a removed key; nil (an empty line) here.
    virtual Variant deletionMarker() const { return Variant(); }
    // The next journalled save writes the whole table (the file holds what a load left out).
    void writeWholeNextSave() { m_journal.wholeWriteNeeded(); }

private:
    enum class Verb { Set, Delete, Clear };
    struct QueuedChange {
        Verb verb;
        QString key;
        Variant value;
    };
    using Encoder = std::function<QByteArray(const QByteArray& plain)>;

    bool runSaveCycle(const std::function<bool()>& write);
    bool writeTable(const Encoder& encode);
    bool writeJournal();
    bool writeWhole(const QByteArray& bytes);
    void writeFailed();
    void loadJournal(const QByteArray& bytes);
    void applySet(const QString& key, const Variant& value);
    void applyDelete(const QString& key);
    void applyClear();
    // The file's whole content, or false when there is none to read.
    bool readFile(QByteArray& bytes) const;
    void removeStaleTemporaries() const;
    void requireFile() const;

    QString m_fileType = QStringLiteral("????");
    QString m_file;
    std::deque<QueuedChange> m_commandQueue;
    bool m_amSaving = false;
    bool m_needSave = false;
    QString m_cipherPassword = QStringLiteral("velmont");
    std::shared_ptr<Files> m_files = defaultFiles();
    logger* m_log = nullptr;
    std::shared_ptr<groupCommit> m_commit;
    bool m_journalled = false;
    mutable fileJournal m_journal;
};

} // namespace pax
