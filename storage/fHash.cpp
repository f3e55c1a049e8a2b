#include "storage/fHash.h"

#include "core/SerializableStuff.h"
#include "core/TextCompare.h"
#include "core/logger.h"
#include "core/reportFailures.h"
#include "platform/privateFolder.h"
#include "platform/AtomicFileWriter.h"
#include "storage/fHashNames.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

namespace pax {

namespace {

constexpr QDir::Filters kEveryItem =
    QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;

QString readWhole(const QString& path, bool& opened) {
    QFile file(path);
    opened = file.open(QIODevice::ReadOnly);
    return opened ? QString::fromUtf8(file.readAll()) : QString();
}

} // namespace

fHash::fHash(const QString& folder, const QString& creator, const QString& fileType)
    : m_root(folder), m_creator(creator), m_fileType(fileType) {
    reportFailures(QStringLiteral("fHash.fHash"), [&] { fHash::init(); });
}

void fHash::init() {
    reportFailures(QStringLiteral("fHash.init"), [&] {
        makePrivateFolder(m_root);
        AtomicFileWriter::removeStaleTemporaries(m_root);
    });
}

void fHash::setFileWriter(std::shared_ptr<FileWriter> writer) {
    m_writer = writer ? std::move(writer) : defaultFileWriter();
}

QStringList fHash::itemNames(QDir::SortFlags order) const {
    QStringList names = QDir(m_root).entryList(kEveryItem, order);
    // A save's temporary file is no key, not even for the moment it exists.
    names.removeIf([](const QString& name) { return AtomicFileWriter::isTemporaryName(name); });
    return names;
}

QString fHash::existingPath(const QString& key) const {
    const QString own = fHashNames::fileNameOf(key);
    const QDir root(m_root);
    if (QFileInfo::exists(root.filePath(own))) {
        return root.filePath(own);
    }
    // Another spelling of the key may name the item already.
    QDirIterator items(m_root, kEveryItem);
    while (items.hasNext()) {
        items.next();
        if (!AtomicFileWriter::isTemporaryName(items.fileName()) &&
            textEquals(fHashNames::keyOf(items.fileName()), key)) {
            return items.filePath();
        }
    }
    return QString();
}

QString fHash::pathForWriting(const QString& key) const {
    if (const QString existing = existingPath(key); !existing.isEmpty()) {
        return existing;
    }
    const QString own = fHashNames::fileNameOf(key);
    if (own.toUtf8().size() > fHashNames::kMaxNameBytes) {
        if (m_log) {
            m_log->log(3, QStringLiteral("fHash"),
                       QStringLiteral("key refused, its file name would be %1 bytes long: %2…")
                           .arg(own.toUtf8().size())
                           .arg(own.left(40)));
        }
        return QString();
    }
    return QDir(m_root).filePath(own);
}

qsizetype fHash::len() const {
    return reportFailures(QStringLiteral("fHash.len"), qsizetype(0),
                          [&] { return itemNames(QDir::NoSort).size(); });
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
        QString text = path.isEmpty() ? QString() : readWhole(path, opened);
        Variant value;
        if (opened) {
            SerializableStuff::unserializeFromString(text, value, false);
        }
        return value;
    });
}

void fHash::set(const QString& key, const Variant& value) {
    bool named = false;
    bool writing = false;
    try {
        const QString path = pathForWriting(key);
        named = !path.isEmpty();
        if (named) {
            const QByteArray bytes = SerializableStuff::serializeToString(value).toUtf8();
            writing = true;
            if (!m_writer->replaceFile(path, bytes, FileType{m_fileType, m_creator}) && m_log) {
                m_log->log(3, QStringLiteral("fHash"),
                           QStringLiteral("could not write ") + QFileInfo(path).fileName());
            }
        }
    } catch (const std::exception& failure) {
        const QString location = QStringLiteral("fHash.set:key") + key +
                                 (value.isNil() ? QStringLiteral(":v:") : QString()) +
                                 (writing ? QString() : QStringLiteral(":o:")) +
                                 (named ? QString() : QStringLiteral(":f:"));
        betaStuff::betaException(failure, location);
    }
}

void fHash::deleteKey(const QString& key) {
    reportFailures(QStringLiteral("fHash.delete"), [&] {
        if (const QString path = existingPath(key); !path.isEmpty()) {
            QFile::remove(path);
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
            const QString path = root.filePath(name);
            if (QFileInfo(path).isDir() && !QFileInfo(path).isSymLink()) {
                QDir(path).removeRecursively();
            } else {
                QFile::remove(path);
            }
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
    for (const QString& name : dir.entryList(kEveryItem, QDir::Name)) {
        const QString path = dir.filePath(name);
        text += u'\r' + name;
        if (QFileInfo(path).isDir()) {
            text += dumpItems(path).replace(u'\r', QStringLiteral("\r    "));
        } else {
            bool opened = false;
            const QString content = readWhole(path, opened);
            text += u'=' + (opened ? content : QStringLiteral("NIL"));
        }
    }
    return text;
}

QString fHash::dump() const {
    return reportFailures(QStringLiteral("fHash.dump"), QString(), [&] { return dumpDir(m_root); });
}

} // namespace pax
