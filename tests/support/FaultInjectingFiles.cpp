/*
 * Decides for each call whether it fails or goes on to the wrapped file system. Whole replaces and
 * appends pass through beginWrite, which counts them and runs the test's hook before judging them.
 * Files written or read in pieces are wrapped instead, so that they can fail part of the way
 * through.
 */
#include "tests/support/FaultInjectingFiles.h"

#include "platform/RealFiles.h"

namespace pax {

namespace {

class FaultInjectingWritableFile : public WritableFile {
public:
    FaultInjectingWritableFile(std::unique_ptr<WritableFile> inner, qint64& spaceLeft,
                               std::function<bool()> full)
        : m_inner(std::move(inner)), m_spaceLeft(spaceLeft), m_full(std::move(full)) {}

    bool append(const QByteArray& bytes) override {
        if (m_full()) {
            return false;
        }
        if (m_spaceLeft < 0) {
            return m_inner->append(bytes);
        }
        // With 10 bytes left and 15 given, the first 10 are written, the space drops to 0 and the
        // append fails, leaving a cut-off file as a full disk does.
        const qint64 fitting = qMin(m_spaceLeft, qint64(bytes.size()));
        m_spaceLeft -= fitting;
        const bool written = m_inner->append(bytes.first(fitting));
        return written && fitting == bytes.size();
    }
    bool finish() override { return m_inner->finish(); }

private:
    std::unique_ptr<WritableFile> m_inner;
    // A reference to the owner's figure, so that all files being written use up the same space.
    qint64& m_spaceLeft;
    std::function<bool()> m_full;
};

class FaultInjectingReadableFile : public ReadableFile {
public:
    FaultInjectingReadableFile(std::unique_ptr<ReadableFile> inner, qint64 failAfter)
        : m_inner(std::move(inner)), m_failAfter(failAfter) {}

    qint64 size() const override { return m_inner->size(); }
    std::optional<QByteArray> read(qint64 maxBytes) override {
        // Checked before reading, so a piece may run past the limit: with a limit of 4, a first
        // read of 10 bytes succeeds and the next one fails. A limit of 0 fails the first read, a
        // negative one none.
        if (m_failAfter >= 0 && m_read >= m_failAfter) {
            return std::nullopt;
        }
        std::optional<QByteArray> piece = m_inner->read(maxBytes);
        m_read += piece ? piece->size() : 0;
        return piece;
    }

private:
    std::unique_ptr<ReadableFile> m_inner;
    qint64 m_failAfter;
    qint64 m_read = 0;
};

} // namespace

FaultInjectingFiles::FaultInjectingFiles(std::shared_ptr<Files> inner)
    : m_inner(inner ? std::move(inner) : std::make_shared<RealFiles>()) {}

std::optional<QByteArray> FaultInjectingFiles::readFile(const QString& path) {
    return unreadable.contains(path) ? std::nullopt : m_inner->readFile(path);
}

bool FaultInjectingFiles::beginWrite(const QString& path, const QByteArray& bytes, bool sync) {
    ++writes;
    syncs += sync ? 1 : 0;
    if (duringWrite) {
        duringWrite(writes);
    }
    handed.append(bytes);
    // Judged after the hook has run, so the hook can still make this very write fail. Numbers
    // start at 1, so a failingWrite of 0 matches no write. Bytes that exactly fill the space still
    // fit.
    return writes != failingWrite && (spaceLeft < 0 || bytes.size() <= spaceLeft) &&
           !(fullAt && fullAt(path));
}

bool FaultInjectingFiles::replaceFile(const QString& path, const QByteArray& bytes,
                                      const FileType& typeIfNew) {
    return beginWrite(path, bytes, true) && m_inner->replaceFile(path, bytes, typeIfNew);
}

bool FaultInjectingFiles::replaceFileUnsynced(const QString& path, const QByteArray& bytes,
                                              const FileType& typeIfNew) {
    return beginWrite(path, bytes, false) && m_inner->replaceFileUnsynced(path, bytes, typeIfNew);
}

std::optional<qint64> FaultInjectingFiles::appendToFile(const QString& path,
                                                        const QByteArray& bytes, bool sync) {
    ++appends;
    if (!beginWrite(path, bytes, sync)) {
        return std::nullopt;
    }
    const std::optional<qint64> before = m_inner->appendToFile(path, bytes, sync);
    // Only an append that succeeded uses up space.
    if (before && spaceLeft >= 0) {
        spaceLeft -= bytes.size();
    }
    return before;
}

bool FaultInjectingFiles::sync(const QString& path) {
    ++fileSyncs;
    return !(syncFailsAt && syncFailsAt(path)) && m_inner->sync(path);
}

std::unique_ptr<WritableFile> FaultInjectingFiles::createFile(const QString& path) {
    std::unique_ptr<WritableFile> file = m_inner->createFile(path);
    // Asks fullAt at every append, so a test can fill the disk while the file is open. The read
    // limit, by contrast, is copied when a file is opened.
    const auto full = [this, path] { return fullAt && fullAt(path); };
    return file ? std::make_unique<FaultInjectingWritableFile>(std::move(file), spaceLeft, full)
                : nullptr;
}

std::unique_ptr<ReadableFile> FaultInjectingFiles::openFile(const QString& path) {
    if (unreadable.contains(path)) {
        return nullptr;
    }
    std::unique_ptr<ReadableFile> file = m_inner->openFile(path);
    return file ? std::make_unique<FaultInjectingReadableFile>(std::move(file), readFailsAfter)
                : nullptr;
}

} // namespace pax
