/*
 * Maps each key to a file whose name comes from fHashNames and whose text is the serialized value.
 * Reading, deleting and testing go through existingPath; writing goes through pathForWriting,
 * which asks existingPath first, so they agree on the file a key means. No listing is kept between
 * calls, so an index is good only until the folder changes.
 */
#include "storage/fHash.h"

#include "core/SerializableStuff.h"
#include "core/TextCompare.h"
#include "core/logger.h"
#include "core/reportFailures.h"
#include "storage/fHashNames.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace pax {

namespace {

// opened tells an empty file from one that could not be read, since both give an empty text.
QString readWhole(Files& files, const QString& path, bool& opened) {
    const std::optional<QByteArray> bytes = files.readFile(path);
    opened = bytes.has_value();
    return opened ? QString::fromUtf8(*bytes) : QString();
}

// Letter case is all that makes two spellings one key, and only letters have case: a key of
// ASCII digits, signs and spaces is filed under the one name the store writes for it.
bool hasOtherSpellings(const QString& key) {
    return std::any_of(key.cbegin(), key.cend(), [](QChar c) {
        // Setting bit 0x20 folds A to Z onto a to z: "K" is 0x4B and becomes 0x6B. Characters from
        // 0x80 up count as letters without a closer look, which at worst costs a listing of the
        // folder.
        const char16_t lower = c.unicode() | 0x20;
        return c.unicode() >= 0x80 || (lower >= u'a' && lower <= u'z');
    });
}

} // namespace

fHash::fHash(const QString& folder, const QString& creator, const QString& fileType,
             std::shared_ptr<Files> files)
    : m_root(folder), m_creator(creator), m_fileType(fileType),
      m_files(files ? std::move(files) : defaultFiles()) {
    // Called by its full name because a constructor runs this class's init, not a subclass's
    // override.
    reportFailures(QStringLiteral("fHash.fHash"), [&] { fHash::init(); });
}

void fHash::init() {
    reportFailures(QStringLiteral("fHash.init"), [&] {
        m_files->makeFolder(m_root);
        m_files->removeStaleTemporaries(m_root);
    });
}

QStringList fHash::itemNames() const {
    return m_files->list(m_root);
}

QString fHash::existingPath(const QString& key) const {
    const QString own = fHashNames::fileNameOf(key);
    const QDir root(m_root);
    // The exact name is tried first, so in a folder that holds both "Abc" and "abc" each of these
    // spellings reaches its own file.
    if (m_files->exists(root.filePath(own))) {
        return root.filePath(own);
    }
    if (!hasOtherSpellings(key)) {
        return QString(); // the common case of numbered items: no listing of the folder
    }
    // Another spelling of the key may name the item already.
    for (const QString& name : itemNames()) {
        if (textEquals(fHashNames::keyOf(name), key)) {
            return root.filePath(name);
        }
    }
    return QString();
}

QString fHash::pathForWriting(const QString& key) const {
    if (const QString existing = existingPath(key); !existing.isEmpty()) {
        return existing;
    }
    const QString own = fHashNames::fileNameOf(key);
    // Only a new name is measured, as an existing item has already returned above. Bytes count,
    // not characters: 127 letters "ä" make 254 bytes and pass, 128 make 256 and are refused.
    if (own.toUtf8().size() > fHashNames::kMaxNameBytes) {
        reportFailure(QStringLiteral("key refused, its file name would be %1 bytes long: %2…")
                          .arg(own.toUtf8().size())
                          .arg(own.left(40)));
        return QString();
    }
    return QDir(m_root).filePath(own);
}

// A null log removes the current failure log, including one given to setFailureLog, since both
// fill the same member.
void fHash::setLog(logger* log) {
    setFailureLog(
        log ? FailureLog([log](const QString& text) { log->log(3, QStringLiteral("fHash"), text); })
            : FailureLog());
}

void fHash::reportFailure(const QString& text) const {
    if (m_failureLog) {
        m_failureLog(text);
    }
}

qsizetype fHash::len() const {
    return reportFailures(QStringLiteral("fHash.len"), qsizetype(0),
                          [&] { return itemNames().size(); });
}

QString fHash::nthKey(qsizetype index) const {
    return reportFailures(QStringLiteral("fHash.nthKey"), QString(), [&] {
        const QStringList names = itemNames();
        return index >= 0 && index < names.size() ? fHashNames::keyOf(names.at(index)) : QString();
    });
}

Variant fHash::nthValue(qsizetype index) const {
    return reportFailures(QStringLiteral("fHash.nthValue"), Variant(),
                          [&] { return get(nthKey(index)); });
}

void fHash::nthPair(qsizetype index, QString& key, Variant& value) const {
    reportFailures(QStringLiteral("fHash.nthPair"), [&] {
        // The value is looked up by the key just found and not by the index again, so the two
        // belong together even if the folder changes in between.
        key = nthKey(index);
        value = get(key);
    });
}

void fHash::keysAsStringList(QStringList& keys) const {
    // One listing for all keys; nthKey lists the folder on every call.
    reportFailures(QStringLiteral("fHash.keysAsStringList"), [&] {
        for (const QString& name : itemNames()) {
            keys.append(fHashNames::keyOf(name));
        }
    });
}

Variant fHash::get(const QString& key) const {
    return reportFailures(QStringLiteral("fHash.get"), Variant(), [&] {
        const QString path = existingPath(key);
        bool opened = false;
        QString text = path.isEmpty() ? QString() : readWhole(*m_files, path, opened);
        Variant value;
        // A key without an item and a file that cannot be read both leave the value nil.
        if (opened) {
            SerializableStuff::unserializeFromString(text, value, false);
        }
        return value;
    });
}

void fHash::set(const QString& key, const Variant& value) {
    put(key, value);
}

bool fHash::put(const QString& key, const Variant& value) {
    // These two flags record how far the work got, so that the catch below can name the step that
    // threw.
    bool named = false;
    bool writing = false;
    try {
        const QString path = pathForWriting(key);
        named = !path.isEmpty();
        // No report here: pathForWriting has already made it.
        if (!named) {
            return false;
        }
        const QByteArray bytes = SerializableStuff::serializeToString(value).toUtf8();
        writing = true;
        if (!m_files->replaceFile(path, bytes, FileType{m_fileType, m_creator})) {
            reportFailure(QStringLiteral("could not write ") + QFileInfo(path).fileName());
            return false;
        }
        return true;
    } catch (const std::exception& failure) {
        // The suffixes tell the failed step: ":f:" no path yet, ":o:" not yet writing, ":v:" a nil
        // value. Key "ab" failing while its path is sought gives "fHash.set:keyab:o::f:"; failing
        // in serialization it gives "fHash.set:keyab:o:".
        const QString location = QStringLiteral("fHash.set:key") + key +
                                 (value.isNil() ? QStringLiteral(":v:") : QString()) +
                                 (writing ? QString() : QStringLiteral(":o:")) +
                                 (named ? QString() : QStringLiteral(":f:"));
        betaStuff::betaException(failure, location);
        return false;
    }
}

void fHash::deleteKey(const QString& key) {
    reportFailures(QStringLiteral("fHash.delete"), [&] {
        if (const QString path = existingPath(key); !path.isEmpty()) {
            m_files->remove(path);
        }
    });
}

bool fHash::defined(const QString& key) const {
    return reportFailures(QStringLiteral("fHash.defined"), false,
                          [&] { return !existingPath(key).isEmpty(); });
}

void fHash::clear() {
    reportFailures(QStringLiteral("fHash.clear"), [&] {
        const QDir root(m_root);
        for (const QString& name : itemNames()) {
            m_files->remove(root.filePath(name));
        }
    });
}

QString fHash::dumpDir(const QString& folder) const {
    return reportFailures(QStringLiteral("fHash.dumpDir"), QString(),
                          [&] { return dumpItems(folder); });
}

QString fHash::dumpItems(const QString& folder) const {
    QString text;
    const QDir dir(folder);
    for (const QString& name : m_files->list(folder)) {
        const QString path = dir.filePath(name);
        text += u'\r' + name;
        if (m_files->isFolder(path)) {
            // Each entry starts with a carriage return, so widening them shifts the whole
            // subfolder by four spaces. The parent does the same to its own result, which puts the
            // second level at eight. Carriage returns inside file contents are widened too.
            text += dumpItems(path).replace(u'\r', QStringLiteral("\r    "));
        } else {
            bool opened = false;
            const QString content = readWhole(*m_files, path, opened);
            text += u'=' + (opened ? content : QStringLiteral("NIL"));
        }
    }
    return text;
}

QString fHash::dump() const {
    return reportFailures(QStringLiteral("fHash.dump"), QString(), [&] { return dumpDir(m_root); });
}

} // namespace pax
