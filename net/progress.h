#pragma once

#include <QObject>
#include <QTimer>

namespace pax {

class progressBar;
class progressClient;

// Sets a bar from a client's value at every period while it runs. Values are scaled down so that
// the bar's maximum never exceeds its width, and the bar is touched only when its whole-number
// value changes. The client and the bar must outlive the display.
class progress : public QObject {
public:
    progress(progressClient* client, int periodMilliseconds, progressBar* bar);

    void setClient(progressClient* client) { m_client = client; }
    void setMaximum(double maximum);
    void setValue(double value);
    void getValue();
    // Polls once at once, then at every period until stop.
    void start();
    void stop();
    bool isRunning() const { return m_timer.isActive(); }
    void setVisible(bool visible);
    bool getVisible() const;
    double valueDivisor() const { return m_valueDivisor; }

private:
    progressClient* m_client;
    progressBar* m_bar;
    double m_valueDivisor = 1;
    QTimer m_timer;
};

} // namespace pax
