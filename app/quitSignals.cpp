#include "app/quitSignals.h"

#include <QSocketNotifier>

#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace pax {

namespace {

// [0] read on the event loop, [1] written by the handler.
int g_pipe[2] = {-1, -1};
struct sigaction g_previousTerm {};
struct sigaction g_previousInt {};

// Only async-signal-safe calls here: the work happens when the event loop reads the byte.
void onQuitSignal(int) {
    const int savedErrno = errno;
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(g_pipe[1], &byte, 1);
    errno = savedErrno;
}

bool makePipe() {
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_pipe) != 0) {
        return false;
    }
    // A full pipe already holds a pending request: the handler must never block on it.
    ::fcntl(g_pipe[1], F_SETFL, ::fcntl(g_pipe[1], F_GETFL) | O_NONBLOCK);
    ::fcntl(g_pipe[0], F_SETFL, ::fcntl(g_pipe[0], F_GETFL) | O_NONBLOCK);
    return true;
}

void closePipe() {
    for (int& end : g_pipe) {
        if (end >= 0) {
            ::close(end);
            end = -1;
        }
    }
}

} // namespace

quitSignals::quitSignals(std::function<void()> onSignal) : m_onSignal(std::move(onSignal)) {
    if (g_pipe[0] >= 0 || !makePipe()) {
        return;
    }
    m_notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &quitSignals::readPipe);
    struct sigaction action {};
    action.sa_handler = onQuitSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    m_installed = ::sigaction(SIGTERM, &action, &g_previousTerm) == 0 &&
                  ::sigaction(SIGINT, &action, &g_previousInt) == 0;
}

quitSignals::~quitSignals() {
    if (!m_notifier) {
        return;
    }
    ::sigaction(SIGTERM, &g_previousTerm, nullptr);
    ::sigaction(SIGINT, &g_previousInt, nullptr);
    delete m_notifier;
    closePipe();
}

void quitSignals::readPipe() {
    char bytes[64];
    bool signalled = false;
    while (::read(g_pipe[0], bytes, sizeof bytes) > 0) {
        signalled = true; // several signals before the loop came round ask once
    }
    if (signalled && m_onSignal) {
        m_onSignal();
    }
}

} // namespace pax
