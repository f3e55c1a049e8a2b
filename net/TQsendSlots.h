#pragma once

#include <QElapsedTimer>
#include <QHash>
#include <QString>
#include <QTimer>

#include <deque>
#include <functional>
#include <map>

namespace pax {

// How far the node's outgoing connections may go: how many run at once and how long one waits
// for its peer.
struct TQsendLimits {
    qsizetype maxPerAddress = 2; // running at once to one peer address
    qsizetype maxTotal = 64;     // running at once in all
    // From the start of connecting until connected; missing it fails the send.
    int connectMilliseconds = 10000;
    // From the last byte of the message until the end of the reply; missing it fails the send.
    int answerMilliseconds = 30000;

    // Descriptors a node leaves to everything but its connections: its files, the toolkit's own
    // and their threads. Running out takes more than a connection with it.
    static constexpr quint64 reservedDescriptors = 128;
    // The defaults, with the total cut to half of what the process's limit of open files leaves
    // beyond the reserve (4 at least).
    static TQsendLimits within(quint64 openFileLimit);
};

// The node's slots for outgoing connections, the one place their numbers are kept. A send asks
// for a slot for its peer address and starts once it has one; a send that finds none free waits,
// in the order of asking, and is neither failed nor dropped for it. Sends to one address start in
// the order they asked; a send whose address is full never holds up sends to other addresses.
// The deadlines of running sends share one timer, so a connection costs no timer of its own.
class TQsendSlots {
public:
    using Ticket = qint64;
    using Start = std::function<void()>;

    // Numbers below one are taken as one.
    explicit TQsendSlots(TQsendLimits limits = TQsendLimits());
    TQsendSlots(const TQsendSlots&) = delete;
    TQsendSlots& operator=(const TQsendSlots&) = delete;

    // Runs start at once when a slot is free, else when one is released. The caller keeps the
    // ticket and hands it back when the send ends, whether it started or not. start must not
    // release its own ticket before it returns.
    Ticket request(const QString& address, Start start);
    // The slot of a running send, or the place of a waiting one, is given up; others may start.
    // An unknown or already released ticket changes nothing. Its deadline goes with it.
    void release(Ticket ticket);
    // passed runs once, from the event loop, when milliseconds have gone by, unless the deadline
    // is set again or cleared first, or the ticket released. passed may release tickets and set
    // deadlines.
    void setDeadline(Ticket ticket, int milliseconds, Start passed);
    void clearDeadline(Ticket ticket);

    const TQsendLimits& limits() const { return m_limits; }
    // Waiting sends start at once as far as the new numbers allow.
    void setLimits(const TQsendLimits& limits);
    qsizetype running() const { return m_running; }
    qsizetype waiting() const { return m_waiting; }
    qsizetype runningTo(const QString& address) const;

private:
    struct Waiting {
        Ticket ticket;
        Start start;
    };
    struct Peer {
        qsizetype running = 0;
        std::deque<Waiting> waiting; // oldest first
        Ticket readyKey = 0;         // its entry in m_ready; 0 for none
    };

    Peer& peer(const QString& address) { return m_peers[address]; }
    void updateReady(const QString& address);
    void forgetIfIdle(const QString& address);
    void grant();
    void deadlinesDue();
    void scheduleDeadlines();

    TQsendLimits m_limits;
    Ticket m_lastTicket = 0;
    qsizetype m_running = 0;
    qsizetype m_waiting = 0;
    QHash<QString, Peer> m_peers;          // every address with a running or waiting send
    QHash<Ticket, QString> m_runningSends; // ticket -> address
    QHash<Ticket, QString> m_waitingSends; // ticket -> address
    std::map<Ticket, QString> m_ready;     // the first waiting send of each address that may start
    bool m_granting = false;
    bool m_grantAgain = false;
    struct Deadline {
        qint64 due; // milliseconds on m_clock
        Start passed;
    };
    QHash<Ticket, Deadline> m_deadlines;
    std::multimap<qint64, Ticket> m_dueOrder;
    QElapsedTimer m_clock;
    QTimer m_deadlineTimer;
    qint64 m_timerDue = -1; // when the timer fires; -1 while it is stopped
};

} // namespace pax
