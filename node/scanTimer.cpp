/*
 * Runs one replaceable action after a delay, on a single-shot QTimer.
 */
#include "node/scanTimer.h"

#include <QTimer>

namespace pax {

QtScanTimer::QtScanTimer() : m_timer(new QTimer) {
    m_timer->setSingleShot(true);
}

QtScanTimer::~QtScanTimer() {
    m_timer->stop();
    QObject::disconnect(m_timer, nullptr, nullptr, nullptr);
    // The timer may be emitting timeout at this moment, so the event loop deletes it afterwards.
    m_timer->deleteLater();
}

void QtScanTimer::setAction(std::function<void()> action) {
    QObject::disconnect(m_timer, nullptr, nullptr, nullptr);
    QObject::connect(m_timer, &QTimer::timeout, m_timer, std::move(action));
}

void QtScanTimer::fireOnceAfter(int milliseconds) {
    // Starting a running QTimer restarts its wait.
    m_timer->start(milliseconds);
}

void QtScanTimer::stop() {
    m_timer->stop();
}

} // namespace pax
