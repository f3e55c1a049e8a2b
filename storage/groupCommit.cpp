#include "storage/groupCommit.h"

#include "core/reportFailures.h"

#include <QScopedValueRollback>

#include <algorithm>

namespace pax {

groupCommit::groupCommit() {
    // A zero timer fires once the events already queued are handled: after every message this
    // turn of the loop took in.
    m_turnEnd.setSingleShot(true);
    m_turnEnd.setInterval(0);
    QObject::connect(&m_turnEnd, &QTimer::timeout, [this] {
        reportFailures(QStringLiteral("groupCommit"), [this] { commit(); });
    });
}

groupCommit::~groupCommit() {
    if (!m_appended.empty() || !m_waiting.empty()) {
        reportFailures(QStringLiteral("groupCommit"), [this] { commit(); });
    }
}

void groupCommit::appended(const void* owner, std::shared_ptr<Files> files, const QString& path,
                           SaveAgain saveAgain) {
    ++m_notes;
    // A file is synced through the file system it was appended through.
    const bool known =
        std::any_of(m_appended.cbegin(), m_appended.cend(), [&](const Appended& entry) {
            return entry.path == path && entry.files == files;
        });
    if (!known) {
        m_appended.push_back({owner, std::move(files), path, std::move(saveAgain)});
    }
    // Appends made while the commit saves a failing store again are synced by that commit.
    if (!m_committing) {
        arm();
    }
}

void groupCommit::failed(const void* owner, SaveAgain saveAgain) {
    ++m_notes;
    noteFailing(owner, std::move(saveAgain));
    // One more try per commit, not a commit per try while the disk stays full.
    if (!m_committing) {
        arm();
    }
}

void groupCommit::noteFailing(const void* owner, SaveAgain saveAgain) {
    const bool known = std::any_of(m_failing.cbegin(), m_failing.cend(),
                                   [&](const Failing& entry) { return entry.owner == owner; });
    if (!known) {
        m_failing.push_back({owner, std::move(saveAgain)});
    }
}

void groupCommit::forget(const void* owner) {
    for (Appended& entry : m_appended) {
        if (entry.owner == owner) {
            entry.owner = nullptr;
            entry.saveAgain = {};
        }
    }
    const auto gone = std::remove_if(m_failing.begin(), m_failing.end(),
                                     [&](const Failing& entry) { return entry.owner == owner; });
    m_lostFailure = m_lostFailure || gone != m_failing.end();
    m_failing.erase(gone, m_failing.end());
}

void groupCommit::afterCommit(std::function<void(bool committed)> done) {
    m_waiting.push_back(std::move(done));
    arm();
}

void groupCommit::arm() {
    if (!m_turnEnd.isActive()) {
        m_turnEnd.start();
    }
}

void groupCommit::commit() {
    m_turnEnd.stop();
    {
        const QScopedValueRollback<bool> committing(m_committing, true);
        // A store saved again that fails once more notes itself as failing again.
        for (const Failing& entry : std::exchange(m_failing, {})) {
            entry.saveAgain();
        }
    }
    const bool committed =
        syncAppended() && m_failing.empty() && !std::exchange(m_lostFailure, false);
    // A reply sent here may lead to more saves; they wait for the next commit.
    for (const auto& done : std::exchange(m_waiting, {})) {
        done(committed);
    }
}

bool groupCommit::syncAppended() {
    bool synced = true;
    for (Appended& entry : std::exchange(m_appended, {})) {
        if (entry.files->sync(entry.path)) {
            continue;
        }
        synced = false;
        if (!m_syncFailures.contains(entry.path)) {
            m_syncFailures.append(entry.path);
        }
        if (entry.owner) {
            noteFailing(entry.owner, std::move(entry.saveAgain));
        }
    }
    return synced;
}

bool groupCommit::takeSyncFailure(const QString& path) {
    return m_syncFailures.removeAll(path) > 0;
}

} // namespace pax
