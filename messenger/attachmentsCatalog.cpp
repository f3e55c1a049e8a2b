/*
 * Builds the table that describes a bundle's entries, turns it into text and back, and applies its
 * values to unpacked files. Keys are a word followed by the entry's index in the list, such as
 * "name0" or "size0". On the sending side buildFromDictionary fills the table through addEntry and
 * iconNumber, and serialize writes it out. On the receiving side unserialize restores it, after
 * which getFileName, unpackName and setFileAttributes serve the unpacking.
 */
#include "messenger/attachmentsCatalog.h"

#include "core/Exceptions.h"
#include "core/reportFailures.h"
#include "core/stringUtilities.h"
#include "messenger/attachmentIconSource.h"
#include "messenger/iconPicture.h"
#include "net/TQserializableFactory.h"
#include "platform/macfile/MacFiles.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>

namespace pax {
namespace {

// The Finder flag bit that travels as the "bndlbit" key: addEntry reads it from folders and
// setFileAttributes sets it again.
constexpr quint16 hasBundleFlag = 0x2000;

// The whole number a value text starts with, as the catalog's readers take it; 0 when none.
qint64 leadingNumber(const QString& text) {
    qsizetype end = 0;
    if (end < text.size() && (text[end] == u'-' || text[end] == u'+')) {
        ++end;
    }
    // The limit of 19 characters counts the sign. Nineteen digits can still exceed a qint64, in
    // which case the conversion fails and the result is 0. "12ab" gives 12, while "ab" and "-"
    // give 0.
    while (end < text.size() && text[end].isDigit() && end < 19) {
        ++end;
    }
    bool ok = false;
    const qint64 number = text.left(end).toLongLong(&ok);
    return ok ? number : 0;
}

QString permissionsText(const QString& path) {
    struct stat status {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0) {
        return QStringLiteral("0");
    }
    // The mask drops the file type and keeps the permission, set-id and sticky bits, written in
    // octal: mode 0100644 becomes "644".
    return QString::number(status.st_mode & 07777, 8);
}

// Whole UTC seconds of the file's creation: the Mac information's when it has one.
qint64 creationSeconds(const QFileInfo& info, const MacFileInfo& mac) {
    // A Mac date of 0 means none is recorded. Other values count from the Mac epoch, so the offset
    // to the Unix epoch comes off here and setFileAttributes adds it back.
    if (mac.creationDate != 0) {
        return mac.creationDate - macDates::unixEpochOffset;
    }
    const QDateTime born = info.birthTime();
    // Some file systems record no birth time; the last modification stands in for it then.
    return (born.isValid() ? born : info.lastModified()).toSecsSinceEpoch();
}

// Also for folders, which a QFile cannot open to set its times; a link is never followed.
bool setModificationTime(const QString& path, qint64 seconds) {
    // UTIME_OMIT leaves the access time alone, so just the modification time changes.
    const struct timespec times[2] = {{0, UTIME_OMIT}, {time_t(seconds), 0}};
    return ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, AT_SYMLINK_NOFOLLOW) ==
           0;
}

} // namespace

void attachmentsCatalog::registerCreator(TQserializableFactory& factory) {
    factory.setCreator(QStringLiteral("attachmentsCatalog"),
                       [] { return std::make_shared<attachmentsCatalog>(); });
}

void attachmentsCatalog::buildFromDictionary(const QStringList& entries,
                                             const QList<qint32>& folderIDs, MacFiles& files,
                                             attachmentIconSource* icons) {
    reportFailures(QStringLiteral("buildFromDictionary"), [&] {
        // Icon numbers start at 0 for each build, so icons seen in an earlier one must not be
        // found again.
        m_iconsSeen.clear();
        // The count covers missing entries too, which keeps entry numbers equal to list indexes
        // and the folderIDs valid. Of three paths with the second missing, the count is 3 and keys
        // exist for entries 0 and 2.
        catalog.set(QStringLiteral("count"), QString::number(entries.size()));
        for (qsizetype i = 0; i < entries.size(); ++i) {
            const QFileInfo info(entries[i]);
            if (!info.exists()) {
                missingFile = true;
                continue;
            }
            const QString entry = QString::number(i);
            // A folderIDs list shorter than entries is allowed: the rest count as top-level and
            // get no "folderID" key.
            addEntry(entries[i], i < folderIDs.size() ? folderIDs[i] : -1, entry, files);
            const QString iconText = icons ? icons->iconText(entries[i]) : iconPicture().toText();
            catalog.set(QStringLiteral("icn_index") + entry, QString::number(iconNumber(iconText)));
        }
        catalog.set(QStringLiteral("icon_count"), QString::number(m_iconsSeen.len()));
        m_iconsSeen.clear();
    });
}

void attachmentsCatalog::addEntry(const QString& path, qint32 folderID, const QString& entry,
                                  MacFiles& files) {
    const QFileInfo info(path);
    MacFileInfo mac;
    files.readInfo(path, &mac);
    // A file name may hold "." or ":", the separators serialize uses, and Base64 text never does:
    // "a.txt" travels as "YS50eHQ=".
    catalog.set(QStringLiteral("name") + entry,
                QString::fromLatin1(info.fileName().toUtf8().toBase64()));
    catalog.set(QStringLiteral("created") + entry, QString::number(creationSeconds(info, mac)));
    catalog.set(QStringLiteral("modified") + entry,
                QString::number(info.lastModified().toSecsSinceEpoch()));
    catalog.set(QStringLiteral("nameEncoding") + entry, QString::number(utf8Encoding));
    if (folderID >= 0) {
        catalog.set(QStringLiteral("folderID") + entry, QString::number(folderID));
    }
    if (info.isDir()) {
        // A folder gets an empty size and no permissions, where a file gets a number and its
        // permissions.
        catalog.set(QStringLiteral("size") + entry, QString());
        if (mac.finder.flags & hasBundleFlag) {
            catalog.set(QStringLiteral("bndlbit") + entry, QStringLiteral("1"));
        }
    } else {
        catalog.set(QStringLiteral("size") + entry,
                    stringUtilities::integerToString(qint32(info.size())));
        catalog.set(QStringLiteral("carbonPermissions") + entry, permissionsText(path));
    }
}

// Stores each distinct icon once and lets entries refer to it by number. Icons A, B, A give
// "icn_index" values 0, 1, 0, two icon texts "icon0" and "icon1", and an "icon_count" of 2.
qint32 attachmentsCatalog::iconNumber(const QString& iconText) {
    const Variant seen = m_iconsSeen.get(iconText);
    if (!seen.isNil()) {
        return seen.toInteger();
    }
    // The length before the insertion is the next free number, so it has to be read before the set
    // below.
    const qint32 number = qint32(m_iconsSeen.len());
    m_iconsSeen.set(iconText, number);
    catalog.set(QStringLiteral("icon") + QString::number(number), iconText);
    return number;
}

QString attachmentsCatalog::serialize() const {
    return reportFailures(QStringLiteral("serialize"), QString(), [&] {
        Dictionary pairs;
        for (qsizetype i = 0; i < catalog.len(); ++i) {
            QString key;
            Variant value;
            catalog.nthPair(i, key, value);
            // Numbers and texts alike are flattened to text, since the joined line carries nothing
            // else.
            pairs.setValue(key, value.toText());
        }
        return stringUtilities::joinDictionary(pairs, QStringLiteral("."), QStringLiteral(":"));
    });
}

bool attachmentsCatalog::unserialize(const QString& text) {
    reportFailures(QStringLiteral("unserialize"), [&] {
        catalog.init();
        const Dictionary pairs =
            stringUtilities::splitToDictionary(text, QStringLiteral("."), QStringLiteral(":"));
        for (qsizetype i = 0; i < pairs.count(); ++i) {
            catalog.set(pairs.keyAt(i), pairs.valueAt(i));
        }
    });
    return true;
}

QString attachmentsCatalog::type() const {
    return QStringLiteral("attachmentsCatalog");
}

QString attachmentsCatalog::text(const QString& word, const QString& entry) const {
    return catalog.get(word + entry).toText();
}

QString attachmentsCatalog::getFileName(const QString& entry) const {
    return reportFailures(QStringLiteral("getFileName"), QString(), [&] {
        const QString key = QStringLiteral("name") + entry;
        if (!catalog.defined(key)) {
            return QString();
        }
        QByteArray bytes = QByteArray::fromBase64(text(QStringLiteral("name"), entry).toLatin1());
        const QString encodingKey = QStringLiteral("nameEncoding") + entry;
        if (catalog.defined(encodingKey)) {
            // A value that starts with no number reads as 0 and so counts as Mac Roman. Without
            // the key, or with a code other than the two tested here, the bytes are taken as UTF-8
            // already.
            const qint64 code = leadingNumber(catalog.get(encodingKey).toText());
            if (code == macRomanEncoding) {
                stringUtilities::stringToUTF8(bytes, stringUtilities::TextEncoding::MacRoman);
            } else if (code == latin1Encoding) {
                stringUtilities::stringToUTF8(bytes, stringUtilities::TextEncoding::Latin1);
            }
        }
        return QString::fromUtf8(bytes);
    });
}

QString attachmentsCatalog::unpackName(const QString& name) {
    // Folders in front of the name are cut off, so "../../x" becomes "x", while "dir/" has an
    // empty last component and is refused.
    const QString last = name.section(u'/', -1);
    if (last.isEmpty() || last == u"." || last == u".." || last.contains(QChar(0))) {
        return QString();
    }
    return last;
}

bool attachmentsCatalog::setFileAttributes(const QString& unpackFolder, const QString& file,
                                           const QString& entry, MacFiles& files) const {
    const QFileInfo info(file);
    const QString folder = QFileInfo(unpackFolder).canonicalFilePath();
    // Canonical paths have links and ".." resolved, and are empty for a file that does not exist,
    // which is refused as well. The added "/" keeps "/tmp/out2/x" from passing as inside
    // "/tmp/out". The link test is separate because the canonical path is that of the link's
    // target.
    if (folder.isEmpty() || info.isSymLink() ||
        !info.canonicalFilePath().startsWith(folder + u'/')) {
        return false;
    }
    const QString createdKey = QStringLiteral("created") + entry;
    const QString modifiedKey = QStringLiteral("modified") + entry;
    // Checked before anything is written, so an entry without dates leaves the file untouched.
    if (!catalog.defined(createdKey) || !catalog.defined(modifiedKey)) {
        throw KeyNotFoundException("the catalog holds no dates for entry " + entry.toStdString());
    }
    MacFileInfo mac;
    // The present information is read first because writeInfo is given the whole record: fields
    // not set below keep the values read here.
    files.readInfo(file, &mac);
    if (catalog.defined(QStringLiteral("bndlbit") + entry)) {
        // The flag is only added; an entry without the key leaves it as the file had it.
        mac.finder.flags |= hasBundleFlag;
    }
    const qint64 created = leadingNumber(catalog.get(createdKey).toText());
    const qint64 modified = leadingNumber(catalog.get(modifiedKey).toText());
    mac.creationDate = created + macDates::unixEpochOffset;
    mac.modificationDate = modified + macDates::unixEpochOffset;
    // The file system's own modification time is set last, so that it stands whatever writeInfo
    // did to the file. If writeInfo fails, it is not attempted.
    if (files.writeInfo(file, mac) != 0 || !setModificationTime(file, modified)) {
        throw IOException("the unpacked file refused its attributes");
    }
    return true;
}

} // namespace pax
