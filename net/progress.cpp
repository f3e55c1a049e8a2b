/*
 * Polls the client on a timer and passes its value, divided by m_valueDivisor, to the bar.
 * setMaximum picks that divisor from the bar's width at the time of the call, so a later change of
 * width leaves the scale as it was.
 */
#include "net/progress.h"

#include "net/progressBar.h"
#include "net/progressClient.h"

namespace pax {

progress::progress(progressClient* client, int periodMilliseconds, progressBar* bar)
    : m_client(client), m_bar(bar) {
    m_timer.setInterval(periodMilliseconds);
    connect(&m_timer, &QTimer::timeout, this, &progress::getValue);
}

void progress::setMaximum(double maximum) {
    const int width = m_bar->width();
    if (maximum <= width) {
        m_valueDivisor = 1;
        m_bar->setMaximum(int(maximum));
    } else {
        // With maximum 1000 and width 200 the divisor is 5: the bar runs to 200, and a value of
        // 500 shows as 100.
        m_valueDivisor = maximum / width;
        m_bar->setMaximum(int(maximum / m_valueDivisor));
    }
}

void progress::setValue(double value) {
    const int shown = int(value / m_valueDivisor);
    if (shown != m_bar->value()) {
        m_bar->setValue(shown);
    }
}

void progress::getValue() {
    if (m_client) {
        setValue(m_client->ProgressClientGetValue());
    }
}

void progress::start() {
    getValue();
    m_timer.start();
}

void progress::stop() {
    m_timer.stop();
}

void progress::setVisible(bool visible) {
    m_bar->setVisible(visible);
}

bool progress::getVisible() const {
    return m_bar->isVisible();
}

} // namespace pax
