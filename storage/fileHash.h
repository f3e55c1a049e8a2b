#pragma once

#include "core/aHash.h"
#include "platform/Files.h"

#include <QByteArray>
#include <QString>

#include <deque>
#include <functional>
#include <memory>

namespace pax {

class logger;

// A table kept in one file in the settings text form, read and written whole. While a save runs,
// set, deleteKey and clear are queued and replayed after the write, so the table the save walks
// never changes under it. The store never saves by itself: its owner calls save.
class fileHash : public aHash {
public:
    // Bound to the file (an absolute path); a missing file is created with the type and creator
    // of the file type name (FileTypes) by the first save. The file is not read.
    explicit fileHash(const QString& file, const QString& fileType = QStringLiteral("????"));

    void set(const QString& key, const Variant& value) override;
    void deleteKey(const QString& key) override;
    void clear() override;

    // Merges the file's pairs into the table. False when there was no file to read. Temporary
    // files that a save cut short by a crash left beside the file are removed first.
    virtual bool load();
    // Writes the whole table atomically, then replays the queued changes. False when the file
    // could not be written (it is then left as it was). A save asked for while one runs is done
    // by the running one, once more after its write, and returns true.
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

protected:
    // A store without a file yet: load and save throw NilObjectException until bindFile.
    fileHash() = default;
    void bindFile(const QString& file, const QString& fileType);

private:
    enum class Verb { Set, Delete, Clear };
    struct QueuedChange {
        Verb verb;
        QString key;
        Variant value;
    };
    using Encoder = std::function<QByteArray(const QByteArray& plain)>;

    bool runSaveCycle(const Encoder& encode);
    bool writeTable(const Encoder& encode);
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
};

} // namespace pax
