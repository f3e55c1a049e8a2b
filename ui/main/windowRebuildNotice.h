#pragma once

#include "messenger/windowRebuild.h"

#include <QPointer>
#include <QWidget>

namespace pax {

// The turning wheel of the rebuild notice: each step lights the next of its spokes.
class progressWheel : public QWidget {
public:
    explicit progressWheel(QWidget* parent = nullptr);
    // One step on, drawn at the event loop's next turn.
    void advance();
    int steps() const { return m_steps; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_steps = 0;
};

// The notice window "Rebuilding Messages": a blank area, the wheel "ProgressWheel1" and two lines
// of text. Visible when made; closing it deletes it.
class windowRebuildWindow : public QWidget {
public:
    explicit windowRebuildWindow(QWidget* parent = nullptr);
    progressWheel* wheel() const { return m_wheel; }
    // Closed but not yet deleted: the event loop deletes it at its next turn.
    bool closed() const { return m_closed; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    progressWheel* m_wheel = nullptr;
    bool m_closed = false;
};

// What the messenger drives while it rebuilds: each call reaches the window that exists, or a
// new, visible one when there is none yet or the user closed the last. The rebuild runs in
// slices between turns of a local event loop, so the notice is drawn and its wheel turns while
// it runs; the loop leaves sockets alone, so no peer is heard before the stores are whole.
class windowRebuildNotice : public windowRebuild {
public:
    windowRebuildNotice() = default;
    ~windowRebuildNotice() override;
    windowRebuildNotice(const windowRebuildNotice&) = delete;
    windowRebuildNotice& operator=(const windowRebuildNotice&) = delete;

    void Show() override;
    void ProgressWheelRefresh() override;
    void Close() override;
    void runSteps(const std::function<bool()>& step) override;

    // How long one slice of steps may hold the event loop.
    static constexpr int sliceMilliseconds = 20;

    // The window that exists, or a new one (also when the last one was closed).
    windowRebuildWindow& window();
    // The window that exists, if any; makes none.
    windowRebuildWindow* existing() const { return m_window; }

private:
    QPointer<windowRebuildWindow> m_window;
};

} // namespace pax
