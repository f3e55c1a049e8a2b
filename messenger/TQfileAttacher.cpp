/*
 * Keeps the list of what the user attached and answers questions about it. add() appends a
 * top-level entry, then countOf and addFolderCarbon call each other to append the contents of
 * folders and work out the number the user sees. Two parallel lists hold the result: a path and,
 * at the same index, the index of its parent folder, or -1 at the top. Since entries refer to each
 * other by index, the lists are only appended to or cleared as a whole.
 */
#include "messenger/TQfileAttacher.h"

#include "core/reportFailures.h"
#include "messenger/applicationAlerts.h"
#include "messenger/attachmentMenu.h"
#include "messenger/attachmentsCatalog.h"
#include "platform/macfile/AppleDoubleFiles.h"

#include <QDir>
#include <QFileInfo>

namespace pax {
namespace {

constexpr quint16 invisibleFlag = 0x4000;
constexpr quint16 hasBundleFlag = 0x2000;

bool exists(const QString& path) {
    return QFileInfo::exists(path);
}

} // namespace

TQfileAttacher::TQfileAttacher(attacherProgressClient* progress, attachmentMenu* menu,
                               attacherContext context)
    : m_progress(progress), m_menu(menu), m_context(std::move(context)) {
    // A macFiles given by the caller stays the caller's; the fallback belongs to m_ownFiles, and
    // the context merely points at it.
    if (!m_context.macFiles) {
        m_ownFiles = std::make_unique<AppleDoubleFiles>();
        m_context.macFiles = m_ownFiles.get();
    }
}

TQfileAttacher::TQfileAttacher(attacherProgressClient* progress, attacherContext context)
    : TQfileAttacher(progress, nullptr, std::move(context)) {}

// Defined here because the header only declares MacFiles, and deleting m_ownFiles needs the full
// type.
TQfileAttacher::~TQfileAttacher() = default;

void TQfileAttacher::add(const QString& item) {
    reportFailures(QStringLiteral("TQattacher.addAttachment"), [&] {
        const QString path = QFileInfo(item).absoluteFilePath();
        // This set holds top-level paths only, so a file inside an attached folder can still be
        // attached by itself and is then listed twice.
        if (m_attachedPaths.contains(path)) {
            return;
        }
        // The index append is about to fill; a folder's contents will name it as their parent.
        const qint32 index = qint32(m_attachments.size());
        append(path, -1);
        m_trueCount += countOf(path, index);
        m_attachedPaths.insert(path);
    });
}

void TQfileAttacher::append(const QString& item, qint32 folderID) {
    m_attachments.append(item);
    m_attachmentFolderIDs.append(folderID);
}

// How many items the user sees in the entry at index, whose folder contents are listed here.
qint32 TQfileAttacher::countOf(const QString& item, qint32 index) {
    const QFileInfo info(item);
    if (!info.isDir() || info.isSymLink()) {
        return isInvisible(item) ? 0 : 1;
    }
    // Done before the package test, so a package's contents are listed for the bundle although it
    // counts as one.
    const qint32 contents = addFolderCarbon(item, index);
    return isPackage(item) ? 1 : contents;
}

// For a folder F attached first, holding A.txt and Sub with B.txt, the entries and their parents
// are F (-1), A.txt (0), Sub (0) and B.txt (2), and F counts 2.
qint32 TQfileAttacher::addFolderCarbon(const QString& folder, qint32 parentIndex) {
    return reportFailures(QStringLiteral("TQattacher.addFolderCarbon"), 1, [&] {
        const QDir dir(folder);
        const QStringList names = dir.entryList(
            QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
        qint32 count = 0;
        for (const QString& name : names) {
            const QString path = dir.filePath(name);
            // "._A.txt" is dropped beside "A.txt"; alone it is listed but counts 0 for its leading
            // dot. Skipping links also keeps the walk from looping through one that points back
            // up.
            const bool sidecar = name.startsWith(u"._") && names.contains(name.mid(2));
            if (sidecar || QFileInfo(path).isSymLink()) {
                continue;
            }
            const qint32 index = qint32(m_attachments.size());
            append(path, parentIndex);
            count += countOf(path, index);
        }
        // An empty folder, or one with only invisible files, still counts 1, so bundleAttachments
        // does not turn it away.
        return count == 0 ? 1 : count;
    });
}

quint16 TQfileAttacher::finderFlags(const QString& item) {
    MacFileInfo info;
    m_context.macFiles->readInfo(item, &info);
    return info.finder.flags;
}

bool TQfileAttacher::isInvisible(const QString& item) {
    return QFileInfo(item).fileName().startsWith(u'.') || (finderFlags(item) & invisibleFlag);
}

bool TQfileAttacher::isPackage(const QString& folder) {
    static const QStringList extensions{"app", "bundle", "framework", "plugin", "pkg", "rtfd"};
    const QString name = QFileInfo(folder).fileName();
    const qsizetype stop = name.lastIndexOf(u'.');
    // Without a dot, stop is -1 and mid(0) is the whole name; the first test keeps a folder called
    // just "app" from matching.
    const bool packageName =
        stop >= 0 && extensions.contains(name.mid(stop + 1), Qt::CaseInsensitive);
    return packageName || (finderFlags(folder) & hasBundleFlag);
}

void TQfileAttacher::clear() {
    reportFailures(QStringLiteral("TQAttacher.clear"), [&] {
        // Left filled, this set would keep add() from taking the same paths again.
        m_attachedPaths.clear();
        m_attachments.clear();
        m_attachmentFolderIDs.clear();
        m_trueCount = 0;
    });
}

qint32 TQfileAttacher::getCount() const {
    return m_trueCount;
}

QString TQfileAttacher::getText(const QString& separator) const {
    return reportFailures(QStringLiteral("TQattacher.getText"), QString(), [&] {
        QStringList names;
        for (qsizetype i = 0; i < m_attachments.size(); ++i) {
            if (m_attachmentFolderIDs[i] == -1 && exists(m_attachments[i])) {
                names.append(QFileInfo(m_attachments[i]).fileName());
            }
        }
        return names.join(separator);
    });
}

void TQfileAttacher::buildMenu(bool showPaths) {
    reportFailures(QStringLiteral("TQattacher.buildMenu"), [&] {
        if (m_attachments.isEmpty() || !m_menu) {
            return;
        }
        m_menu->appendItem(QStringLiteral("-"), true);
        for (qsizetype i = 0; i < m_attachments.size(); ++i) {
            if (m_attachmentFolderIDs[i] == -1) {
                const QString& path = m_attachments[i];
                m_menu->appendItem(showPaths ? path : QFileInfo(path).fileName(), exists(path));
            }
        }
    });
}

QString TQfileAttacher::getMissingAttachmentPaths() const {
    return reportFailures(QStringLiteral("TQattacher.getMissingAttachmentPaths"), QString(), [&] {
        QStringList missing;
        for (const QString& path : m_attachments) {
            if (!exists(path)) {
                missing.append(path);
            }
        }
        return missing.join(u'\r');
    });
}

QString TQfileAttacher::buildString() const {
    return reportFailures(QStringLiteral("TQattacher.buildString"), QString(), [&] {
        QStringList paths;
        for (qsizetype i = 0; i < m_attachments.size(); ++i) {
            if (m_attachmentFolderIDs[i] == -1) {
                paths.append(m_attachments[i]);
            }
        }
        return paths.join(u'\r');
    });
}

void TQfileAttacher::alert(const QString& message) {
    if (m_context.alerts) {
        m_context.alerts->SystemAlert(2, message);
    }
}

} // namespace pax
