#include "controls/notification.h"

namespace pax {

bool qtAttentionRequests::install(QWidget*) {
    return false;
}
void qtAttentionRequests::remove(QWidget*) {}

notification::notification(attentionRequests& requests, QWidget* window)
    : m_requests(requests), m_window(window) {}
notification::~notification() = default;
void notification::start() {}
void notification::stop() {}

} // namespace pax
