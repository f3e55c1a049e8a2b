#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <QTemporaryDir>

namespace pax::testing {

// A desktop of the test's own: an X display (Xvfb), a window manager (openbox) on it and a
// private session bus, each a process of this test that ends with the object. Programs given
// environment() run on that desktop.
class desktopSession {
public:
    desktopSession() = default;
    ~desktopSession();
    desktopSession(const desktopSession&) = delete;
    desktopSession& operator=(const desktopSession&) = delete;

    // Starts the three; false with the reason when one cannot run (a missing program).
    bool start(QString& whyNot);

    // What a program needs to run on this desktop, its toolkit drawing on the X display.
    QProcessEnvironment environment() const;
    const QString& busAddress() const { return m_busAddress; }

    // The states ("Normal", "Iconic") of the windows that the window manager handles for the
    // process; a hidden window is not among them.
    QStringList windowStates(qint64 pid) const;
    // One property of the process's first managed window, as xprop prints it; empty when there
    // is no such window.
    QString windowProperty(qint64 pid, const QString& property) const;

private:
    QString xprop(const QStringList& arguments) const;
    QStringList windowsOf(qint64 pid) const;
    bool startDisplay(QString& whyNot);
    bool startWindowManager(QString& whyNot);
    bool startBus(QString& whyNot);

    QTemporaryDir m_scratch;
    QProcess m_display;
    QProcess m_manager;
    QProcess m_bus;
    QString m_displayName;
    QString m_busAddress;
};

} // namespace pax::testing
