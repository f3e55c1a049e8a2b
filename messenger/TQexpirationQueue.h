#pragma once

#include "messenger/TQmessageExpiration.h"

#include <QList>
#include <QObject>
#include <QTimer>

#include <memory>

namespace pax {

class Clock;
class TQenvelopeDelivery;
class TQexpirationQueueClient;

// The messenger's timed entries, by date (equal dates in the order entered). While it holds any
// it ticks every 15000 ms and carries out the entries due by then through its client; empty, it
// is off. It lives in memory only. The client and the clock must outlive the queue.
class TQexpirationQueue : public QObject {
public:
    static constexpr int period = 15000;

    TQexpirationQueue(TQexpirationQueueClient& client, const Clock& clock);

    // Enters the record's delayed send (at its delay) while it is held, else its return (at its
    // return date).
    void insert(const TQenvelopeDelivery& record);
    // Enters the entry before the first one dated later, and arms the queue.
    void doInsert(const TQmessageExpiration& entry);
    // Removes the first entry of the message (id compared without letter case); off when empty.
    void deleteEntry(const QString& messageID);
    // deleteEntry, then insert.
    void requeue(const TQenvelopeDelivery& record);

    // One tick: carries out, earliest first, every entry dated strictly before now. Failures are
    // reported as "TQexpirationQueue:Action".
    void tick();

    const QList<TQmessageExpiration>& entries() const { return m_queue; }
    bool isArmed() const { return m_timer.isActive(); }
    const QTimer& timer() const { return m_timer; }

private:
    void carryOut(const TQmessageExpiration& entry);
    void sendHeldMessage(const QString& messageID);

    TQexpirationQueueClient& m_client;
    const Clock& m_clock;
    QList<TQmessageExpiration> m_queue;
    QTimer m_timer;
};

} // namespace pax
