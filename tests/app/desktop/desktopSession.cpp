/*
 * Brings up a separate desktop for tests: a virtual X display, a window manager on it and a
 * session bus of its own. start() does this in a fixed order, because the manager needs the
 * display name that the first step learns. After that, environment() gives the variables that lead
 * a program to this desktop, and the window queries run xprop on the display and read its printed
 * text. The destructor ends all three processes.
 */
#include "tests/app/desktop/desktopSession.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QThread>

namespace pax::testing {

namespace {

// Thirty seconds, the limit for each process's first line, for the manager to take the display and
// for each xprop call.
constexpr int kStartMs = 30000;

// A bus that anyone of this account may use for anything, and that starts no services.
const char* const kBusConfig = R"(<!DOCTYPE busconfig PUBLIC
 "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:path=%1</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
)";

// whyNot is written only when the program is missing, so it keeps its old value on success.
bool found(const QString& program, QString& whyNot) {
    if (QStandardPaths::findExecutable(program).isEmpty()) {
        whyNot =
            program + QStringLiteral(" is not installed (scripts/install-deps.sh installs it)");
        return false;
    }
    return true;
}

// The first line the process prints, or empty when it prints none in time.
QString firstLine(QProcess& process) {
    // One deadline covers the whole wait. Each turn of the loop waits only for the time that is
    // left, so output arriving in pieces cannot extend it.
    const QDeadlineTimer deadline(kStartMs);
    process.waitForStarted(kStartMs);
    // The loop also ends when the process exits, so a program that fails at once does not cost the
    // full thirty seconds.
    while (!process.canReadLine() && !deadline.hasExpired() &&
           process.state() == QProcess::Running) {
        process.waitForReadyRead(int(deadline.remainingTime()));
    }
    return QString::fromLocal8Bit(process.readLine()).trimmed();
}

void stop(QProcess& process) {
    if (process.state() != QProcess::NotRunning) {
        // Kills instead of asking, as nothing here needs saving, and then waits so that the
        // process has ended before its QProcess is destroyed.
        process.kill();
        process.waitForFinished(10000);
    }
}

} // namespace

// The display goes last, because the window manager is its client.
desktopSession::~desktopSession() {
    stop(m_bus);
    stop(m_manager);
    stop(m_display);
}

bool desktopSession::start(QString& whyNot) {
    // Looks for every program before starting one, so a missing tool is named without leaving a
    // half-built desktop.
    for (const char* program : {"Xvfb", "openbox", "xprop", "dbus-daemon"}) {
        if (!found(QString::fromLatin1(program), whyNot)) {
            return false;
        }
    }
    // Stops at the first step that fails, and that step fills whyNot. Processes already running
    // are left to the destructor.
    return startDisplay(whyNot) && startWindowManager(whyNot) && startBus(whyNot);
}

// Xvfb picks a free display itself and tells its number.
bool desktopSession::startDisplay(QString& whyNot) {
    // The display number comes on standard output and complaints on standard error. Mixed
    // together, a warning could be taken for the number.
    m_display.setProcessChannelMode(QProcess::SeparateChannels);
    m_display.start(QStringLiteral("Xvfb"),
                    {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                     QStringLiteral("0"), QStringLiteral("1024x768x24"),
                     QStringLiteral("-nolisten"), QStringLiteral("tcp")});
    const QString number = firstLine(m_display);
    if (number.isEmpty()) {
        whyNot = QStringLiteral("Xvfb did not start: ") +
                 QString::fromLocal8Bit(m_display.readAllStandardError());
        return false;
    }
    // If Xvfb prints 5, the name becomes ":5".
    m_displayName = u':' + number;
    return true;
}

// The manager has taken the screen once the root window names it.
bool desktopSession::startWindowManager(QString& whyNot) {
    // Starts from the full system environment, so that PATH and the rest remain, and replaces only
    // DISPLAY.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), m_displayName);
    m_manager.setProcessEnvironment(environment);
    m_manager.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_manager.start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
    const QDeadlineTimer deadline(kStartMs);
    // Starting the process does not mean that it manages the screen yet, so the root window is
    // asked again every 100 ms. Until the property is set, xprop's answer does not contain "window
    // id".
    while (!deadline.hasExpired()) {
        if (xprop({QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")})
                .contains(QStringLiteral("window id"))) {
            return true;
        }
        QThread::msleep(100);
    }
    whyNot = QStringLiteral("the window manager did not take the display");
    return false;
}

bool desktopSession::startBus(QString& whyNot) {
    const QString config = m_scratch.filePath(QStringLiteral("bus.conf"));
    QFile file(config);
    // write() returns a negative number on failure. The socket is placed in the same scratch
    // folder as the configuration.
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(QString::fromLatin1(kBusConfig)
                       .arg(m_scratch.filePath(QStringLiteral("bus")))
                       .toUtf8()) < 0) {
        whyNot = QStringLiteral("cannot write the bus configuration");
        return false;
    }
    // Closing writes out the buffered text, which the daemon must find when it starts.
    file.close();
    // It says it cannot raise its file limit, which this bus does not need.
    m_bus.setStandardErrorFile(QProcess::nullDevice());
    // --nofork keeps the daemon as the direct child, so that stop() reaches it. --print-address=1
    // sends the address to standard output, where firstLine waits for it.
    m_bus.start(QStringLiteral("dbus-daemon"),
                {QStringLiteral("--config-file=") + config, QStringLiteral("--nofork"),
                 QStringLiteral("--print-address=1")});
    m_busAddress = firstLine(m_bus);
    if (m_busAddress.isEmpty()) {
        whyNot = QStringLiteral("the session bus did not start");
        return false;
    }
    return true;
}

// Holds only these three variables and nothing inherited from the system.
QProcessEnvironment desktopSession::environment() const {
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("DISPLAY"), m_displayName);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_busAddress);
    return environment;
}

// Returns whatever was printed. If xprop cannot run, the text is empty, and the callers take that
// as nothing found.
QString desktopSession::xprop(const QStringList& arguments) const {
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), m_displayName);
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral("xprop"), arguments);
    process.waitForFinished(kStartMs);
    return QString::fromLocal8Bit(process.readAllStandardOutput());
}

// Reads the window numbers from the manager's client list and asks each window for its process. A
// window that does not state its process is left out.
QStringList desktopSession::windowsOf(qint64 pid) const {
    static const QRegularExpression windowId(QStringLiteral("0x[0-9a-f]+"));
    QStringList windows;
    const QString clients = xprop({QStringLiteral("-root"), QStringLiteral("_NET_CLIENT_LIST")});
    for (auto each = windowId.globalMatch(clients); each.hasNext();) {
        const QString window = each.next().captured();
        const QString owner = xprop({QStringLiteral("-id"), window, QStringLiteral("_NET_WM_PID")});
        // The "= " keeps a number from matching the end of a longer one: for pid 12, a line ending
        // in "= 512" is rejected.
        if (owner.trimmed().endsWith(QStringLiteral("= ") + QString::number(pid))) {
            windows << window;
        }
    }
    return windows;
}

QStringList desktopSession::windowStates(qint64 pid) const {
    static const QRegularExpression state(QStringLiteral("window state: (\\w+)"));
    QStringList states;
    const QStringList windows = windowsOf(pid);
    for (const QString& window : windows) {
        const QString text = xprop({QStringLiteral("-id"), window, QStringLiteral("WM_STATE")});
        const QRegularExpressionMatch match = state.match(text);
        // A window without a readable state still adds "?", so the list has one entry for each
        // window, in the order of windowsOf.
        states << (match.hasMatch() ? match.captured(1) : QStringLiteral("?"));
    }
    return states;
}

// Asks only the first window in the client list. The result is empty when the process has no
// window.
QString desktopSession::windowProperty(qint64 pid, const QString& property) const {
    const QStringList windows = windowsOf(pid);
    return windows.isEmpty() ? QString()
                             : xprop({QStringLiteral("-id"), windows.first(), property}).trimmed();
}

} // namespace pax::testing
