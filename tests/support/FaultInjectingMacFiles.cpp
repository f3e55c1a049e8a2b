/*
 * Hands calls on to the wrapped object and interferes only when a fork is opened. An open either
 * fails as the test asked or returns the real fork inside a LimitedFork, which counts bytes and
 * stops at its limit. Limits are copied into the fork at that moment, so they must be set before
 * it is opened and later changes don't reach it.
 */
#include "tests/support/FaultInjectingMacFiles.h"

#include "platform/macfile/MacResult.h"

namespace pax {

namespace {

// A fork that behaves like the one it wraps until a byte limit is reached.
class LimitedFork : public OpenFork {
public:
    LimitedFork(std::unique_ptr<OpenFork> fork, std::optional<FaultInjectingMacFiles::Limit> read,
                std::optional<FaultInjectingMacFiles::Limit> write)
        : m_fork(std::move(fork)), m_read(read), m_write(write) {}

    qint64 size() const override { return m_fork->size(); }

    qint32 read(char* into, qint64 max, qint64* delivered) override {
        *delivered = 0;
        if (m_read && m_done >= m_read->bytes) {
            // A limit set with noErr looks like the natural end of the fork, so the reader gets
            // eofErr, as it would there.
            return m_read->result == macResult::noErr ? macResult::eofErr : m_read->result;
        }
        // Cuts the request down to what is left: with a limit of 10 and 6 bytes delivered, a read
        // of 8 asks for 4.
        const qint64 allowed = m_read ? qMin(max, m_read->bytes - m_done) : max;
        const qint32 result = m_fork->read(into, allowed, delivered);
        m_done += *delivered;
        return result;
    }

    qint32 write(const char* bytes, qint64 count) override {
        // A write is taken whole or refused whole. With a limit of 10 and 6 bytes accepted, a
        // write of 5 is refused and adds nothing to the count, so one of 4 would still be
        // accepted.
        if (m_write && m_done + count > m_write->bytes) {
            return m_write->result;
        }
        m_done += count;
        return m_fork->write(bytes, count);
    }

    qint32 flush() override { return m_fork->flush(); }
    qint32 close() override { return m_fork->close(); }

private:
    std::unique_ptr<OpenFork> m_fork;
    std::optional<FaultInjectingMacFiles::Limit> m_read;
    std::optional<FaultInjectingMacFiles::Limit> m_write;
    qint64 m_done = 0;
};

} // namespace

void FaultInjectingMacFiles::stopReadsAfter(qint64 bytes, qint32 result) {
    m_readLimit = Limit{bytes, result};
}

void FaultInjectingMacFiles::failOpen(Fork which, ForkAccess access, qint32 result) {
    m_openFailure = OpenFailure{which, access, result};
}

void FaultInjectingMacFiles::failWritesAfter(qint64 bytes, qint32 result) {
    m_writeLimit = Limit{bytes, result};
}

qint32 FaultInjectingMacFiles::readInfo(const QString& path, MacFileInfo* info) {
    return m_real.readInfo(path, info);
}

qint32 FaultInjectingMacFiles::writeInfo(const QString& path, const MacFileInfo& info) {
    return m_real.writeInfo(path, info);
}

qint32 FaultInjectingMacFiles::readComment(const QString& path, QByteArray* comment) {
    return m_real.readComment(path, comment);
}

qint32 FaultInjectingMacFiles::writeComment(const QString& path, const QByteArray& comment) {
    return m_real.writeComment(path, comment);
}

qint32 FaultInjectingMacFiles::createFile(const QString& path, quint32 type, quint32 creator) {
    return m_real.createFile(path, type, creator);
}

qint32 FaultInjectingMacFiles::openFork(const QString& path, Fork which, ForkAccess access,
                                        std::unique_ptr<OpenFork>* fork) {
    // Cleared first, so that after a failed open the caller isn't left holding an earlier fork.
    fork->reset();
    // The failure stays set, so every later open of this fork with this access fails too, without
    // reaching the real files.
    if (m_openFailure && m_openFailure->which == which && m_openFailure->access == access) {
        return m_openFailure->result;
    }
    std::unique_ptr<OpenFork> real;
    const qint32 result = m_real.openFork(path, which, access, &real);
    if (real) {
        const bool reading = access == ForkAccess::Read;
        *fork = std::make_unique<LimitedFork>(std::move(real), reading ? m_readLimit : std::nullopt,
                                              reading ? std::nullopt : m_writeLimit);
    }
    return result;
}

qint32 FaultInjectingMacFiles::setPlainPermissions(const QString& path) {
    return m_real.setPlainPermissions(path);
}

} // namespace pax
