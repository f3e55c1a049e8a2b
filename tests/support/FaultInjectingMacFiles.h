#pragma once

#include "platform/macfile/MacFiles.h"

#include <optional>

namespace pax {

// Passes every call to another MacFiles and fails the ones it was told to: a fork whose reads
// stop early (a file that shrank or a failing disk), a fork that does not open, writes that
// fail. The wrapped object must outlive this one and the forks it opens.
class FaultInjectingMacFiles : public MacFiles {
public:
    explicit FaultInjectingMacFiles(MacFiles& real) : m_real(real) {}

    // Forks opened read-only afterwards deliver at most `bytes` bytes; a read past them
    // delivers nothing and returns `result` (noErr: the fork just ends early).
    void stopReadsAfter(qint64 bytes, qint32 result);
    // Opening `which` fork with `access` returns `result`.
    void failOpen(Fork which, ForkAccess access, qint32 result);
    // Forks opened for writing afterwards accept `bytes` bytes, then refuse with `result`.
    void failWritesAfter(qint64 bytes, qint32 result);

    qint32 readInfo(const QString& path, MacFileInfo* info) override;
    qint32 writeInfo(const QString& path, const MacFileInfo& info) override;
    qint32 readComment(const QString& path, QByteArray* comment) override;
    qint32 writeComment(const QString& path, const QByteArray& comment) override;
    qint32 createFile(const QString& path, quint32 type, quint32 creator) override;
    qint32 openFork(const QString& path, Fork which, ForkAccess access,
                    std::unique_ptr<OpenFork>* fork) override;
    qint32 setPlainPermissions(const QString& path) override;

    struct Limit {
        qint64 bytes = 0;
        qint32 result = 0;
    };

private:
    MacFiles& m_real;
    std::optional<Limit> m_readLimit;
    std::optional<Limit> m_writeLimit;
    struct OpenFailure {
        Fork which;
        ForkAccess access;
        qint32 result;
    };
    std::optional<OpenFailure> m_openFailure;
};

} // namespace pax
