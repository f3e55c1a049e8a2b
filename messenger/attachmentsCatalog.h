#pragma once

#include "core/Serializable.h"
#include "core/aHash.h"
#include "messenger/attachmentsCatalogTable.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace pax {

class MacFiles;
class TQserializableFactory;
class attachmentIconSource;

// The table of contents of an attachment bundle, sent as the one-line text of "encsCat": per
// entry of the attachment list its name (Base64 of UTF-8), dates (whole UTC seconds), size,
// permissions, folder and icon, and, once the bundle is written, its encoding, offset and length
// in the bundle (FORMATS.md). Holds text only.
class attachmentsCatalog : public Serializable, public attachmentsCatalogTable {
public:
    // The text-encoding codes of "nameEncoding" values that names are read in.
    static constexpr qint64 utf8Encoding = 134217984;
    static constexpr qint64 macRomanEncoding = 0;
    static constexpr qint64 latin1Encoding = 0x0201;

    // Makes the engine's record factory revive "attachmentsCatalog" values as catalogs.
    static void registerCreator(TQserializableFactory& factory);

    // Fills the table for the list: entries are paths, folderIDs the index of each entry's folder
    // entry (-1 at the top). A missing entry sets missingFile and gets no keys. Flags and the
    // creation date come from files, icons from icons (null: every entry shows a blank icon).
    void buildFromDictionary(const QStringList& entries, const QList<qint32>& folderIDs,
                             MacFiles& files, attachmentIconSource* icons);

    QString serialize() const override;
    // Replaces the table with the pairs of text; pieces without "." are skipped. Always true.
    bool unserialize(const QString& text) override;
    QString type() const override;
    const hash& catalogTable() const override { return catalog; }

    // The decoded name of the entry; "" without a "name" key. Names come from peers: see
    // unpackName before making one a path.
    QString getFileName(const QString& entry) const;
    // The name a file unpacked from name may take: its last "/" component; "" for "", ".", ".."
    // or a name holding NUL.
    static QString unpackName(const QString& name);
    // Gives the file the entry's package flag and dates. Refuses (false) a file that is not inside
    // unpackFolder or is a symbolic link; throws KeyNotFoundException without the entry's dates
    // and IOException when the file refuses them.
    bool setFileAttributes(const QString& unpackFolder, const QString& file, const QString& entry,
                           MacFiles& files) const;

    aHash catalog;
    bool missingFile = false;

private:
    QString text(const QString& word, const QString& entry) const;
    void addEntry(const QString& path, qint32 folderID, const QString& entry, MacFiles& files);
    qint32 iconNumber(const QString& iconText);

    aHash m_iconsSeen; // icon text -> icon number, while building
};

} // namespace pax
