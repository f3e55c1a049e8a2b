#pragma once

#include "messenger/attacherContext.h"
#include "node/TQattacher.h"

#include <QList>
#include <QSet>
#include <QStringList>

#include <memory>

namespace pax {

class MacFiles;
class TQtransferProgress;
class attacherProgressClient;
class attachmentMenu;
class attachmentStream;
class attachmentsCatalog;

// The files and folders attached to an outgoing message, and the writer of their bundle. The list
// is flat: each folder is followed by its contents, depth first; symbolic links and the sidecars
// "._name" of listed items are left out. Bundles are refused with an alert when a file or the
// whole would reach 2^31 bytes.
class TQfileAttacher : public TQattacher {
public:
    static constexpr qint64 sizeLimit = qint64(1) << 31;

    // progress and menu (both may be null) must outlive the attacher.
    TQfileAttacher(attacherProgressClient* progress, attachmentMenu* menu,
                   attacherContext context = {});
    explicit TQfileAttacher(attacherProgressClient* progress, attacherContext context = {});
    ~TQfileAttacher() override;

    // Attaches one file or folder; one already attached at the top is not added again.
    void add(const QString& item);
    void clear();
    // Attached items as the user counts them: invisible files 0, packages 1, other folders the
    // sum of their contents but at least 1.
    qint32 getCount() const override;
    // The names of the top-level items that still exist, in list order.
    QString getText(const QString& separator) const override;
    // Appends a separator and one item per top-level entry (its path or name), dimmed when gone.
    void buildMenu(bool showPaths);
    // The paths of every entry that no longer exists, joined by CR.
    QString getMissingAttachmentPaths() const;
    // The paths of every top-level entry, joined by CR.
    QString buildString() const;

    // A bundle in folder, compressed when compress and worth it, each file as kind ("macbin" or
    // "none"); nothing when no item counts, an entry is gone, a size passes the limit, or the
    // user cancelled.
    TQattachments bundleAttachments(const QString& folder, bool compress,
                                    const QString& kind) override;

    const QStringList& attachments() const { return m_attachments; }
    const QList<qint32>& attachmentFolderIDs() const { return m_attachmentFolderIDs; }
    TQtransferProgress* transferProgress = nullptr;
    QString progressID;

protected:
    std::shared_ptr<attachmentsCatalog> makeAttachmentsCatalog();
    // Whether compressing pays: more than 250000 bytes of files that are not archives, and more
    // than half the bytes of the archives.
    virtual bool shouldCompress();
    TQattachments writeAttachmentsToBundle(const QString& bundle,
                                           const std::shared_ptr<attachmentsCatalog>& catalog,
                                           const QString& encoding, bool compress);
    // Writes file into stream; length and encoding tell what it took and how it was written.
    void encodeFile(const QString& file, attachmentStream& stream, qint64& length,
                    QString& encoding);

private:
    qint32 addFolderCarbon(const QString& folder, qint32 parentIndex);
    qint32 countOf(const QString& item, qint32 index);
    void append(const QString& item, qint32 folderID);
    bool isInvisible(const QString& item);
    bool isPackage(const QString& folder);
    bool isArchive(const QString& file);
    quint16 finderFlags(const QString& item);
    bool fitsTheLimit();
    void writeEntries(attachmentStream& stream, attachmentsCatalog& catalog,
                      const QString& encoding);
    void encodeMacBinary(const QString& file, attachmentStream& stream);
    qint64 existingFilesLength() const;
    void alert(const QString& message);

    attacherProgressClient* m_progress;
    attachmentMenu* m_menu;
    attacherContext m_context;
    std::unique_ptr<MacFiles> m_ownFiles;
    QSet<QString> m_attachedPaths; // by exact path: letter case tells files apart here
    QStringList m_attachments;
    QList<qint32> m_attachmentFolderIDs;
    qint32 m_trueCount = 0;
};

} // namespace pax
