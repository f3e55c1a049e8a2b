#include "controls/notification.h"

#include <QApplication>

namespace pax {

bool qtAttentionRequests::install(QWidget* window) {
    if (window == nullptr) {
        return false;
    }
    // Marks the window's entry until the window is activated; nothing while it is active.
    QApplication::alert(window, 0);
    return true;
}

// The window system clears the mark by itself once the program is activated, and owners drop
// their request exactly then; it offers no call to withdraw the mark earlier.
void qtAttentionRequests::remove(QWidget*) {}

notification::notification(attentionRequests& requests, QWidget* window)
    : m_requests(requests), m_window(window) {
    start();
}

notification::~notification() {
    stop();
}

void notification::start() {
    if (!m_installed) { // one request per object, so that stop withdraws all it made
        m_installed = m_requests.install(m_window);
    }
}

void notification::stop() {
    if (m_installed) {
        m_installed = false;
        m_requests.remove(m_window);
    }
}

} // namespace pax
