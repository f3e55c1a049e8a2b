#pragma once

#include <QObject>
#include <QTimer>

#include <memory>

namespace pax {

// The receiver of a starter's deferred call.
class starterClient {
public:
    virtual ~starterClient() = default;
    virtual void starterGo() = 0;
};

// Defers one call: start(delay, receiver) calls the receiver's starterGo once, on the event loop,
// when the delay has passed. Starting it again while armed replaces the receiver and restarts the
// count, so only the receiver given last is called, once. The starter holds its receiver weakly:
// a receiver that is gone when the delay ends is not called, and a starter owned by its own
// receiver makes no cycle.
class starter : public QObject {
public:
    starter();

    void start(int delayMilliseconds, std::weak_ptr<starterClient> receiver);
    bool isArmed() const { return m_timer.isActive(); }

private:
    void action();

    QTimer m_timer;
    std::weak_ptr<starterClient> m_client;
};

} // namespace pax
