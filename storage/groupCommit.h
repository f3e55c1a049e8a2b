#pragma once

#include "platform/Files.h"

#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <memory>
#include <vector>

namespace pax {

// The disk syncs of the appends made during one turn of the event loop, done together at its
// end: each file once, however many saves appended to it. Replies that promise those appends are
// on disk wait for the commit (afterCommit). A store that saves through it (fileHash::setCommit)
// names itself as owner, with a way to save again; it forgets itself here before it goes. The
// commit keeps the file systems it syncs through alive.
class groupCommit {
public:
    using SaveAgain = std::function<bool()>;

    groupCommit();
    // Commits what is still pending.
    ~groupCommit();
    groupCommit(const groupCommit&) = delete;
    groupCommit& operator=(const groupCommit&) = delete;

    // owner appended to path through files without waiting for the disk; the first note of a
    // turn arms the commit at the turn's end.
    void appended(const void* owner, std::shared_ptr<Files> files, const QString& path,
                  SaveAgain saveAgain);
    // A save of owner failed. Until saveAgain succeeds (each commit tries it first), every
    // commit tells its waiting replies of a failure.
    void failed(const void* owner, SaveAgain saveAgain);
    // owner goes: nothing of it is called any more; what it appended is still synced.
    void forget(const void* owner);
    // Counts the appends and failures noted so far, so that a caller can tell whether work of
    // its own saved anything.
    quint64 notes() const { return m_notes; }
    // Some store's last save failed, and it was not saved since the last commit.
    bool failing() const { return !m_failing.empty(); }

    // done(true) runs once every append noted so far is on disk and no store is failing;
    // done(false) when a sync failed or a store still cannot save. Never at once: at the end of
    // the turn.
    void afterCommit(std::function<void(bool committed)> done);
    // Saves the failing stores again, syncs every file appended to since the last commit, then
    // tells the waiting replies.
    void commit();
    // Whether a sync of path failed since the last call for it (the call forgets it): what the
    // store appended last may not be on disk.
    bool takeSyncFailure(const QString& path);

private:
    struct Appended {
        const void* owner;
        std::shared_ptr<Files> files;
        QString path;
        SaveAgain saveAgain;
    };
    struct Failing {
        const void* owner;
        SaveAgain saveAgain;
    };

    void arm();
    bool syncAppended();
    void noteFailing(const void* owner, SaveAgain saveAgain);

    std::vector<Appended> m_appended;
    std::vector<Failing> m_failing;
    std::vector<std::function<void(bool)>> m_waiting;
    QStringList m_syncFailures;
    bool m_lostFailure = false; // a failing store went before it could save again
    bool m_committing = false;
    quint64 m_notes = 0;
    QTimer m_turnEnd;
};

} // namespace pax
