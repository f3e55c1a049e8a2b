#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

#include <memory>

namespace pax {

class Clock;
class TQsendConn;

// The watchdog of a send connection: every 10 s it looks at the connection and aborts it, once,
// when more than 7200 ticks (120 s) have passed since its last send progress, or since the
// watchdog started when there was none. The clock must outlive the watchdog.
class sendProgressTimer : public QObject {
public:
    static constexpr int periodMilliseconds = 10000;
    static constexpr qint64 allowedTicks = 7200;

    sendProgressTimer(std::weak_ptr<TQsendConn> owner, QString label, const Clock& clock);

    // The connection made send progress.
    void sendProgressFired();
    // The timer's tick.
    void Event_Action();
    // Released by its connection: it never ticks again.
    void stop() { m_timer.stop(); }

    bool isWatching() const { return m_timer.isActive(); }
    // Inside its tick, when its connection may let go of it.
    bool isTicking() const { return m_ticking; }
    int interval() const { return m_timer.interval(); }
    const QString& label() const { return m_label; }

private:
    QTimer m_timer;
    qint64 m_lastFired;
    std::weak_ptr<TQsendConn> m_sendConnOwner; // the connection holds the watchdog
    QString m_label;
    const Clock& m_clock;
    bool m_ticking = false;
};

// Deletes a watchdog at once, or from the event loop when its connection lets go of it inside
// the watchdog's own tick.
struct watchdogDeleter {
    void operator()(sendProgressTimer* watchdog) const;
};

} // namespace pax
