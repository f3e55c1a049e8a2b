#pragma once

class QWidget;

namespace pax {

// Where attention requests go: the window system in the program, a recording fake in tests.
class attentionRequests {
public:
    virtual ~attentionRequests() = default;
    // Installs a request that marks the program; false when it could not be installed.
    virtual bool install(QWidget* window) = 0;
    // Withdraws an installed request.
    virtual void remove(QWidget* window) = 0;
};

// The window system's: the program's entry in the task bar asks for attention until the
// program comes to the front.
class qtAttentionRequests : public attentionRequests {
public:
    bool install(QWidget* window) override;
    void remove(QWidget* window) override;
};

// A pending request for the user's attention while the program is in the background: made, it
// asks; dropped, it withdraws the request. The requests and the window must outlive it.
class notification {
public:
    notification(attentionRequests& requests, QWidget* window);
    ~notification();
    notification(const notification&) = delete;
    notification& operator=(const notification&) = delete;

    // Installs the request unless one is pending; a failed install leaves none.
    void start();
    // Withdraws the pending request, if any, once.
    void stop();
    bool pending() const { return m_installed; }

private:
    attentionRequests& m_requests;
    QWidget* m_window;
    bool m_installed = false;
};

} // namespace pax
