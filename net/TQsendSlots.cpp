/*
 * Decides when outgoing sends may start and runs their deadlines from one timer. A request joins
 * the queue of its address, updateReady puts the first waiting ticket of an address with room into
 * m_ready, and grant starts the lowest ticket there while the total allows; as tickets only rise,
 * that is the oldest. Releases and new limits feed the same path. The tables and counters describe
 * one state and must change together before a callback runs, since callbacks may call back in.
 * Nothing is locked, and the timer needs the event loop of its thread.
 */
#include "net/TQsendSlots.h"

#include <QStringList>

#include <algorithm>
#include <utility>

namespace pax {

TQsendLimits TQsendLimits::within(quint64 openFileLimit) {
    TQsendLimits limits;
    // Compared before subtracting, because the unsigned difference would wrap round for a small
    // limit. A limit of 200 leaves 72 and gives a total of 36; 100 leaves 0 and is raised to 4;
    // 1024 leaves 896, and its half is cut to the default 64.
    const quint64 spare =
        openFileLimit > reservedDescriptors ? openFileLimit - reservedDescriptors : 0;
    limits.maxTotal = qsizetype(std::clamp<quint64>(spare / 2, 4, quint64(limits.maxTotal)));
    return limits;
}

TQsendSlots::TQsendSlots(TQsendLimits limits) {
    setLimits(limits);
    m_clock.start();
    m_deadlineTimer.setSingleShot(true);
    QObject::connect(&m_deadlineTimer, &QTimer::timeout, [this] {
        // The timer has stopped by itself. With the old time left in place, scheduleDeadlines
        // would take it for still running and not start it again.
        m_timerDue = -1;
        deadlinesDue();
    });
}

TQsendSlots::Ticket TQsendSlots::request(const QString& address, Start start) {
    const Ticket ticket = ++m_lastTicket;
    m_waitingSends.insert(ticket, address);
    // Queued even when a slot is free, so that a new send cannot overtake an older one to the same
    // address.
    peer(address).waiting.push_back(Waiting{ticket, std::move(start)});
    ++m_waiting;
    updateReady(address);
    grant();
    return ticket;
}

void TQsendSlots::release(Ticket ticket) {
    clearDeadline(ticket);
    if (const auto running = m_runningSends.find(ticket); running != m_runningSends.end()) {
        // Copied, as the entry that holds it is erased next.
        const QString address = running.value();
        m_runningSends.erase(running);
        --m_running;
        --peer(address).running;
        updateReady(address);
        forgetIfIdle(address);
        grant();
        return;
    }
    if (const auto waiting = m_waitingSends.find(ticket); waiting != m_waitingSends.end()) {
        const QString address = waiting.value();
        m_waitingSends.erase(waiting);
        --m_waiting;
        std::erase_if(peer(address).waiting,
                      [ticket](const Waiting& each) { return each.ticket == ticket; });
        // No grant follows here, since a send that leaves while waiting frees no slot. The ready
        // entry is renewed before the address may be forgotten, so m_ready does not keep a ticket
        // that is gone.
        updateReady(address);
        forgetIfIdle(address);
    }
}

void TQsendSlots::setDeadline(Ticket ticket, int milliseconds, Start passed) {
    clearDeadline(ticket);
    const qint64 due = m_clock.elapsed() + std::max(milliseconds, 0);
    m_deadlines.insert(ticket, Deadline{due, std::move(passed)});
    m_dueOrder.emplace(due, ticket);
    scheduleDeadlines();
}

void TQsendSlots::clearDeadline(Ticket ticket) {
    const auto found = m_deadlines.find(ticket);
    if (found == m_deadlines.end()) {
        return;
    }
    // Several deadlines can fall on the same millisecond, so the ticket is looked for among all
    // entries of that time.
    auto [first, last] = m_dueOrder.equal_range(found->due);
    for (; first != last; ++first) {
        if (first->second == ticket) {
            m_dueOrder.erase(first);
            break;
        }
    }
    m_deadlines.erase(found);
    // The timer may fire early for nothing; it is set again then.
}

void TQsendSlots::deadlinesDue() {
    // Each passed deadline is taken out before its action runs, which may change the others.
    while (!m_dueOrder.empty() && m_dueOrder.begin()->first <= m_clock.elapsed()) {
        const Ticket ticket = m_dueOrder.begin()->second;
        m_dueOrder.erase(m_dueOrder.begin());
        Start passed = std::move(m_deadlines[ticket].passed);
        m_deadlines.remove(ticket);
        if (passed) {
            passed();
        }
    }
    scheduleDeadlines();
}

void TQsendSlots::scheduleDeadlines() {
    if (m_dueOrder.empty()) {
        return;
    }
    const qint64 next = m_dueOrder.begin()->first;
    // A timer set for 5000 is left alone for a deadline at 8000, as it is set again when it fires,
    // but is restarted for one at 3000.
    if (m_timerDue >= 0 && m_timerDue <= next) {
        return;
    }
    m_timerDue = next;
    m_deadlineTimer.start(int(std::max<qint64>(next - m_clock.elapsed(), 0)));
}

void TQsendSlots::setLimits(const TQsendLimits& limits) {
    m_limits = limits;
    m_limits.maxPerAddress = std::max<qsizetype>(1, m_limits.maxPerAddress);
    m_limits.maxTotal = std::max<qsizetype>(1, m_limits.maxTotal);
    // Room under the new limit may change for any address, so each ready entry is worked out
    // again. Lower limits stop no running send; they only hold back new starts.
    const QStringList addresses = m_peers.keys();
    for (const QString& address : addresses) {
        updateReady(address);
    }
    grant();
}

qsizetype TQsendSlots::runningTo(const QString& address) const {
    // Looked up without peer(), which would create an entry for an unknown address.
    const auto found = m_peers.constFind(address);
    return found == m_peers.cend() ? 0 : found->running;
}

// The address's first waiting send is ready when the address has a slot to spare.
void TQsendSlots::updateReady(const QString& address) {
    // Must be called after each change to an address's queue or running count. With 2 allowed, 1
    // running and tickets 7 and 9 waiting, 7 is entered; once it runs the address is full and has
    // no entry, and a release then enters 9.
    Peer& each = peer(address);
    if (each.readyKey != 0) {
        m_ready.erase(std::exchange(each.readyKey, 0));
    }
    if (!each.waiting.empty() && each.running < m_limits.maxPerAddress) {
        each.readyKey = each.waiting.front().ticket;
        m_ready.emplace(each.readyKey, address);
    }
}

void TQsendSlots::forgetIfIdle(const QString& address) {
    const auto found = m_peers.find(address);
    if (found != m_peers.end() && found->running == 0 && found->waiting.empty()) {
        m_peers.erase(found);
    }
}

// Oldest first among the addresses that may start one more. A start that asks for or releases
// slots itself only makes the loop look again.
void TQsendSlots::grant() {
    // Reached when a start callback asks for or releases a slot; the outer loop does the work, so
    // starts do not nest.
    if (m_granting) {
        m_grantAgain = true;
        return;
    }
    m_granting = true;
    do {
        m_grantAgain = false;
        while (m_running < m_limits.maxTotal && !m_ready.empty()) {
            // Both are copies, because updateReady erases this map entry while they are still in
            // use.
            const auto [ticket, address] = *m_ready.begin();
            Peer& each = peer(address);
            Waiting next = std::move(each.waiting.front());
            each.waiting.pop_front();
            m_waitingSends.remove(ticket);
            --m_waiting;
            m_runningSends.insert(ticket, address);
            ++m_running;
            ++each.running;
            updateReady(address);
            // All counts already include this send, so calls made from the callback see its slot
            // as taken. The callback may change m_peers, so the Peer reference must not be used
            // after it.
            if (next.start) {
                next.start();
            }
        }
    } while (m_grantAgain);
    m_granting = false;
}

} // namespace pax
