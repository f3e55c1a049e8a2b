#pragma once

#include <QObject>

#include <functional>

class QSocketNotifier;

namespace pax {

// Turns SIGTERM and SIGINT (a logout, a Ctrl-C) into a call of onSignal on the event loop: the
// handler only writes a byte to a pipe. One instance at a time; the previous handlers come back
// when it goes.
class quitSignals : public QObject {
public:
    explicit quitSignals(std::function<void()> onSignal);
    ~quitSignals() override;
    quitSignals(const quitSignals&) = delete;
    quitSignals& operator=(const quitSignals&) = delete;

    // False when the pipe or the handlers could not be set up; the signals then end the program.
    bool installed() const { return m_installed; }

private:
    void readPipe();

    std::function<void()> m_onSignal;
    QSocketNotifier* m_notifier = nullptr; // a child
    bool m_installed = false;
};

} // namespace pax
