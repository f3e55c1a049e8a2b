/*
 * Wraps a single-shot QTimer whose timeout runs the action set last.
 */
#include "node/scanStepTimer.h"

#include <QTimer>

namespace pax {

QtScanStepTimer::QtScanStepTimer() : m_timer(new QTimer) {
    m_timer->setSingleShot(true);
}

QtScanStepTimer::~QtScanStepTimer() {
    m_timer->stop();
    // Once disconnected, the timer can run no action while it waits for its deletion.
    QObject::disconnect(m_timer, nullptr, nullptr, nullptr);
    m_timer->deleteLater();
}

void QtScanStepTimer::setAction(std::function<void()> action) {
    // Without this the earlier action would run as well.
    QObject::disconnect(m_timer, nullptr, nullptr, nullptr);
    QObject::connect(m_timer, &QTimer::timeout, m_timer, std::move(action));
}

void QtScanStepTimer::fireOnceAfter(int milliseconds) {
    m_timer->start(milliseconds);
}

void QtScanStepTimer::stop() {
    m_timer->stop();
}

} // namespace pax
