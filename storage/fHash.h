#pragma once

#include "core/hash.h"
#include "platform/Files.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace pax {

class logger;

// A hash kept as a folder with one file per key, holding the value's typed line; nothing is
// held in memory and every operation goes to the disk (set is on disk when it returns). Every
// item in the folder counts as a key, foreign files and subfolders included, except the temporary
// files of saves; stale ones that a crash left are removed by init. Keys compare
// without letter case; a key's file keeps the spelling it was first written with.
// Unexpected failures are reported to betaStuff under "fHash.<operation>".
class fHash : public hash {
public:
    // Binds the store to the folder (made 0700 when missing); files it creates get the creator
    // and file type codes; every file operation goes through files.
    fHash(const QString& folder, const QString& creator, const QString& fileType,
          std::shared_ptr<Files> files = defaultFiles());

    // Makes the folder when it does not exist.
    virtual void init();
    Variant nthValue(qsizetype index) const override;
    void nthPair(qsizetype index, QString& key, Variant& value) const override;
    // The key of the folder's item at index (items in name order); "" outside the folder.
    QString nthKey(qsizetype index) const override;
    qsizetype len() const override;
    void keysAsStringList(QStringList& keys) const override;
    // Nil when the key has no file, or its first line is no typed line.
    Variant get(const QString& key) const override;
    // put, for callers that learn of a failure from the failure log alone.
    void set(const QString& key, const Variant& value) override;
    // Writes the key's file: true once it is on disk. A key whose file name would be too long
    // for the file system is refused; a refusal or a failed write leaves the key's file as it was,
    // is reported to the failure log and answers false.
    virtual bool put(const QString& key, const Variant& value);
    void deleteKey(const QString& key) override;
    bool defined(const QString& key) const override;
    // Deletes every item of the folder once; an item that cannot be deleted stays.
    void clear() override;
    // A readable listing of a folder, its files' contents and its subfolders, indented.
    virtual QString dumpDir(const QString& folder) const;
    virtual QString dump() const;

    const QString& root() const { return m_root; }
    // Told of every refused key and failed write, one line each; none: nobody is told.
    using FailureLog = std::function<void(const QString& text)>;
    void setFailureLog(FailureLog log) { m_failureLog = std::move(log); }
    // The failure log as level-3 lines of log under "fHash"; log must outlive the store.
    void setLog(logger* log);

private:
    // The folder's items but the temporary files of saves.
    QStringList itemNames() const;
    // The path of the key's existing item, or "" when it has none.
    QString existingPath(const QString& key) const;
    // The path for writing the key: its existing item, else its own name; "" when refused.
    QString pathForWriting(const QString& key) const;
    QString dumpItems(const QString& folder) const;
    void reportFailure(const QString& text) const;

    QString m_root;
    QString m_creator;
    QString m_fileType;
    std::shared_ptr<Files> m_files;
    FailureLog m_failureLog;
};

} // namespace pax
