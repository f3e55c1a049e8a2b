/*
 * Keeps a small file system in two collections, one mapping full paths to bytes and one holding
 * folder paths; the root always exists and is not stored. Parents and children are worked out from
 * the path text alone. The writing object changes the map directly, so it must not outlive its
 * MemoryFiles, while the reading object has its own copy of the bytes and is unaffected by later
 * changes.
 */
#include "tests/support/MemoryFiles.h"

namespace pax {

namespace {

// Gives "/a" for "/a/b", and the root for "/a" as well as for a name without a slash.
QString parentOf(const QString& path) {
    const qsizetype slash = path.lastIndexOf(u'/');
    return slash <= 0 ? QStringLiteral("/") : path.left(slash);
}

class MemoryWritableFile : public WritableFile {
public:
    MemoryWritableFile(MemoryFiles& files, const QString& path) : m_files(files), m_path(path) {}
    // A file that was never finished disappears with its writer, so finish must be called for it
    // to stay.
    ~MemoryWritableFile() override {
        if (!m_finished) {
            m_files.contents.remove(m_path);
        }
    }
    bool append(const QByteArray& bytes) override {
        m_files.contents[m_path] += bytes;
        return true;
    }
    bool finish() override {
        m_finished = true;
        return true;
    }

private:
    MemoryFiles& m_files;
    QString m_path;
    bool m_finished = false;
};

class MemoryReadableFile : public ReadableFile {
public:
    explicit MemoryReadableFile(QByteArray bytes) : m_bytes(std::move(bytes)) {}
    qint64 size() const override { return m_bytes.size(); }
    std::optional<QByteArray> read(qint64 maxBytes) override {
        // At the end mid returns an empty piece, so the end shows as zero bytes and not as a
        // failure.
        const QByteArray piece = m_bytes.mid(m_at, maxBytes);
        m_at += piece.size();
        return piece;
    }

private:
    QByteArray m_bytes;
    qsizetype m_at = 0;
};

} // namespace

bool MemoryFiles::parentExists(const QString& path) {
    return isFolder(parentOf(path));
}

std::optional<QByteArray> MemoryFiles::readFile(const QString& path) {
    const auto found = contents.constFind(path);
    return found == contents.cend() ? std::nullopt : std::optional<QByteArray>(*found);
}

bool MemoryFiles::replaceFile(const QString& path, const QByteArray& bytes,
                              const FileType& typeIfNew) {
    if (!parentExists(path) || folders.contains(path)) {
        return false;
    }
    // The type is noted only when the file is new; replacing an existing one leaves the earlier
    // note alone.
    if (!contents.contains(path)) {
        typesGiven.insert(path, typeIfNew);
    }
    contents.insert(path, bytes);
    return true;
}

std::optional<qint64> MemoryFiles::appendToFile(const QString& path, const QByteArray& bytes,
                                                bool) {
    // Appending never creates a file. The result is the old size, which is where the new bytes
    // start: 5 when 3 bytes are added to 5.
    const auto found = contents.find(path);
    if (found == contents.end()) {
        return std::nullopt;
    }
    const qint64 before = found->size();
    *found += bytes;
    return before;
}

bool MemoryFiles::sync(const QString& path) {
    // Counted even when the file doesn't exist and the call fails.
    ++syncs[path];
    return contents.contains(path);
}

std::unique_ptr<WritableFile> MemoryFiles::createFile(const QString& path) {
    if (!parentExists(path) || exists(path)) {
        return nullptr;
    }
    contents.insert(path, QByteArray());
    return std::make_unique<MemoryWritableFile>(*this, path);
}

std::unique_ptr<ReadableFile> MemoryFiles::openFile(const QString& path) {
    const std::optional<QByteArray> bytes = readFile(path);
    return bytes ? std::make_unique<MemoryReadableFile>(*bytes) : nullptr;
}

bool MemoryFiles::exists(const QString& path) {
    return contents.contains(path) || isFolder(path);
}

bool MemoryFiles::isFolder(const QString& path) {
    return path == QStringLiteral("/") || folders.contains(path);
}

QStringList MemoryFiles::list(const QString& folder) {
    QStringList names;
    const auto addChild = [&](const QString& path) {
        if (path != folder && parentOf(path) == folder) {
            // Skips the folder and the slash after it; the root already ends in its slash, so
            // nothing more is skipped there.
            names.append(path.mid(folder.size() + (folder.endsWith(u'/') ? 0 : 1)));
        }
    };
    for (const QString& path : contents.keys()) {
        addChild(path);
    }
    for (const QString& path : folders) {
        addChild(path);
    }
    // Files were added before folders, so sorting is what mixes them into one order by name.
    names.sort();
    return names;
}

bool MemoryFiles::makeFolder(const QString& path) {
    if (path.isEmpty() || contents.contains(path)) {
        return false;
    }
    if (!isFolder(path)) {
        // Makes missing parents first, and the recursion ends at the root at the latest. A file
        // anywhere on the way makes the whole call fail.
        if (!makeFolder(parentOf(path))) {
            return false;
        }
        folders.insert(path);
    }
    return true;
}

bool MemoryFiles::remove(const QString& path) {
    if (contents.remove(path) > 0) {
        return true;
    }
    if (!folders.remove(path)) {
        return false;
    }
    // The closing slash keeps "/ab" from being taken for something inside "/a".
    const QString inside = path + u'/';
    for (auto item = contents.begin(); item != contents.end();) {
        // Erasing returns the next item, so the loop never steps from one that is gone.
        item = item.key().startsWith(inside) ? contents.erase(item) : std::next(item);
    }
    folders.removeIf([&](const QString& folder) { return folder.startsWith(inside); });
    return true;
}

bool MemoryFiles::rename(const QString& from, const QString& to) {
    // Moves files only, and refuses an existing target instead of replacing it.
    if (!contents.contains(from) || exists(to) || !parentExists(to)) {
        return false;
    }
    contents.insert(to, contents.take(from));
    return true;
}

} // namespace pax
