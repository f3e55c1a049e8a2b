#pragma once

#include "controls/ProcessWindows.h"
#include "core/Timer.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace pax {

// One running copy per user and program. The first copy listens on a local socket in
// $XDG_RUNTIME_DIR (else in a 0700 folder of its own under the temporary folder), reachable by the
// user alone and guarded by a lock file; a later copy finds it there, asks it to come to the front
// and ends. Connections from other accounts are refused; a socket left by a copy that died is
// replaced.
class singleCopy {
public:
    // runtimeFolder empty: $XDG_RUNTIME_DIR as described. creator names the program (its creator
    // code). raise runs on the event loop when a later copy asks this one to come to the front.
    // timers drive the limit on a connection that says nothing (empty: the event loop's).
    singleCopy(const QString& creator, std::function<void()> raise,
               const QString& runtimeFolder = QString(), const timerDriverFactory& timers = {});
    ~singleCopy();
    singleCopy(const singleCopy&) = delete;
    singleCopy& operator=(const singleCopy&) = delete;

    // True when another copy runs: it answered and was asked to come to the front, or it holds
    // the lock without answering (it is starting, or stuck); the answer comes within 2 s and a
    // later copy creates or changes no file. False when this copy is the first: it holds the lock
    // and listens, or runs unguarded because the folder is not safe or no socket can be made
    // (reported on stderr). Asked once; later calls give the same answer.
    bool otherCopyRunning();

    // The account at the other end of a connected local socket; -1 when it cannot be told.
    static qint64 peerUid(qintptr socketDescriptor);
    // Only our own account may ask us to come to the front.
    static bool acceptsPeer(qint64 uid);

private:
    class Impl;
    std::unique_ptr<Impl> m_impl;
    std::optional<bool> m_answer;
};

namespace ProcessDeclares {

// Whether another copy of the program with the creator code runs; that copy comes to the front.
// The guard decides; it stays with the caller for the whole run.
bool macProcessSameCreatorRunning(singleCopy& guard);

} // namespace ProcessDeclares
} // namespace pax
