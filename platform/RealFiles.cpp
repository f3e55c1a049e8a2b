#include "platform/RealFiles.h"

#include "platform/SaveTemporaries.h"
#include "platform/privateFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pax {

namespace {

constexpr QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

class RealWritableFile : public WritableFile {
public:
    explicit RealWritableFile(std::unique_ptr<QFile> file) : m_file(std::move(file)) {}
    ~RealWritableFile() override {
        if (!m_finished) {
            m_file->close();
            m_file->remove();
        }
    }

    bool append(const QByteArray& bytes) override {
        m_failed = m_failed || (!bytes.isEmpty() && m_file->write(bytes) != bytes.size());
        return !m_failed;
    }
    bool finish() override {
        m_failed = m_failed || ::fsync(m_file->handle()) != 0;
        m_file->close(); // close() forgets an earlier write error, hence m_failed
        m_finished = !m_failed && m_file->error() == QFileDevice::NoError;
        return m_finished;
    }

private:
    std::unique_ptr<QFile> m_file;
    bool m_failed = false;
    bool m_finished = false;
};

class RealReadableFile : public ReadableFile {
public:
    RealReadableFile(std::unique_ptr<QFile> file, qint64 size)
        : m_file(std::move(file)), m_size(size) {}

    qint64 size() const override { return m_size; }
    std::optional<QByteArray> read(qint64 maxBytes) override {
        QByteArray bytes = m_file->read(maxBytes);
        if (m_file->error() != QFileDevice::NoError) {
            return std::nullopt;
        }
        return bytes;
    }

private:
    std::unique_ptr<QFile> m_file;
    qint64 m_size;
};

} // namespace

QFileDevice::Permissions RealFiles::modeFor(const QString& path) const {
    QFileDevice::Permissions mode = kOwnerOnly;
    if (m_sharing == Sharing::WithFolderGroup &&
        QFileInfo(QFileInfo(path).absolutePath()).permission(QFileDevice::WriteGroup)) {
        mode |= QFileDevice::ReadGroup | QFileDevice::WriteGroup;
    }
    return mode;
}

std::optional<QByteArray> RealFiles::readFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        return std::nullopt;
    }
    return bytes;
}

bool RealFiles::replaceFile(const QString& path, const QByteArray& bytes,
                            const FileType& typeIfNew) {
    return replace(path, bytes, typeIfNew, true);
}

bool RealFiles::replaceFileUnsynced(const QString& path, const QByteArray& bytes,
                                    const FileType& typeIfNew) {
    return replace(path, bytes, typeIfNew, false);
}

bool RealFiles::replace(const QString& path, const QByteArray& bytes, const FileType& typeIfNew,
                        bool sync) {
    const QFileInfo target(path);
    const bool isNew = !target.exists();
    // Removed again by its destructor unless it became the target.
    QTemporaryFile file(target.dir().filePath(SaveTemporaries::templateFor(target.fileName())));
    if (!file.open()) {
        return false;
    }
    reached(Step::Created);
    // The temporary file takes the mode it will keep, so the content is never readable by others.
    if (!file.setPermissions(modeFor(path)) || file.write(bytes) != bytes.size() || !file.flush()) {
        return false;
    }
    reached(Step::Written);
    if (sync && ::fsync(file.handle()) != 0) {
        return false;
    }
    reached(Step::Synced);
    const QByteArray from = QFile::encodeName(file.fileName());
    const QByteArray to = QFile::encodeName(target.absoluteFilePath());
    // Renamed over an old file, an unsynced write is flushed first by some file systems (ext4),
    // which costs the wait that was to be spared; swapped with it, it is not. The temporary
    // name then holds the old content and goes with the temporary file.
    if (!sync && !isNew &&
        ::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_EXCHANGE) == 0) {
        reached(Step::Renamed);
        return true;
    }
    if (std::rename(from.constData(), to.constData()) != 0) {
        return false;
    }
    file.setAutoRemove(false);
    reached(Step::Renamed);
    if (isNew) {
        FileTypes::tagNewFile(path, typeIfNew);
    }
    return true;
}

std::optional<qint64> RealFiles::appendToFile(const QString& path, const QByteArray& bytes,
                                              bool sync) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_APPEND | O_CLOEXEC);
    if (fd < 0) {
        return std::nullopt;
    }
    struct stat before {};
    bool ok = ::fstat(fd, &before) == 0 && S_ISREG(before.st_mode);
    qsizetype done = 0;
    while (ok && done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        ok = n > 0;
        done += ok ? n : 0;
    }
    if (ok) {
        reached(Step::Written);
    }
    ok = ok && (!sync || ::fdatasync(fd) == 0);
    if (!ok && done > 0) {
        // Half a record at the end would spoil what later appends add after it.
        (void)!::ftruncate(fd, before.st_size);
    }
    ok = ::close(fd) == 0 && ok;
    return ok ? std::optional<qint64>(before.st_size) : std::nullopt;
}

bool RealFiles::sync(const QString& path) {
    // Linux syncs a file through any descriptor of it, one opened for reading too.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    const bool synced = ::fdatasync(fd) == 0;
    return ::close(fd) == 0 && synced;
}

std::unique_ptr<WritableFile> RealFiles::createFile(const QString& path) {
    auto file = std::make_unique<QFile>(path);
    // Unbuffered, so a piece that does not fit on the disk fails at its own append.
    if (!file->open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered,
                    modeFor(path))) {
        return nullptr;
    }
    return std::make_unique<RealWritableFile>(std::move(file));
}

std::unique_ptr<ReadableFile> RealFiles::openFile(const QString& path) {
    auto file = std::make_unique<QFile>(path);
    if (!file->open(QIODevice::ReadOnly)) {
        return nullptr;
    }
    const qint64 size = file->size();
    return std::make_unique<RealReadableFile>(std::move(file), size);
}

bool RealFiles::exists(const QString& path) {
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

bool RealFiles::isFolder(const QString& path) {
    const QFileInfo info(path);
    return info.isDir() && !info.isSymLink();
}

QStringList RealFiles::list(const QString& folder) {
    QStringList names = QDir(folder).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    // A replace's temporary file is no item, not even for the moment it exists.
    names.removeIf([](const QString& name) { return SaveTemporaries::isTemporaryName(name); });
    return names;
}

void RealFiles::removeStaleTemporaries(const QString& folder) {
    SaveTemporaries::removeStale(folder);
}

bool RealFiles::makeFolder(const QString& path) {
    return makePrivateFolder(path);
}

bool RealFiles::remove(const QString& path) {
    return isFolder(path) ? QDir(path).removeRecursively() : QFile::remove(path);
}

bool RealFiles::rename(const QString& from, const QString& to) {
    return QFile::rename(from, to);
}

std::shared_ptr<Files> defaultFiles() {
    static const auto files = std::make_shared<RealFiles>();
    return files;
}

} // namespace pax
