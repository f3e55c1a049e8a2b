// The orderly shutdown: goodbyes to the peers, a bounded wait for them to leave, then the
// clean-up. Nothing is saved here but the log window's text and the window states with the
// roster list's layout: every other store was written by the operation that changed it.

#include "app/app.h"
#include "core/reportFailures.h"
#include "net/TQconnQueue.h"
#include "net/TQserver.h"
#include "node/TQnetworkScanner.h"
#include "node/TQnode.h"
#include "roster/PXTmessenger.h"
#include "settings/VKnetworking.h"

#include <QApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QWidget>

namespace pax {

bool app::quitRequest(bool) {
    if (m_quitTimer) {
        m_quitTimer.reset();
        quitFinalCleanup();
        return false;
    }
    m_quitting = true;
    // Its end is handled as for a finished scan, before anybody hears the goodbye.
    // Held here: the scan's end drops the messenger's own reference during the call.
    if (const auto scanner = m_messenger ? m_messenger->scanner() : nullptr) {
        scanner->abortScan();
    }
    if (m_node) {
        // A failure is reported; the clean-up below still runs.
        reportFailures(QStringLiteral("app.sendGoodBye"), [this] { sendGoodBye(); });
        if (m_node->sendQ()->count() > 0) {
            QGuiApplication::setOverrideCursor(Qt::WaitCursor);
            m_waitCursor = true;
            m_quitTimer = std::make_unique<quitTimer>(*this, *m_clock, m_environment.timers);
            return true;
        }
    }
    quitFinalCleanup();
    return false;
}

void app::sendGoodBye() {
    m_node->sendGoodBye(m_networking->get(QStringLiteral("useUDPscan")).toBoolean());
}

void app::quitFinalCleanup() {
    if (m_node) {
        m_node->clearSendQueue(0);
    }
    if (m_server) {
        m_server->close(); // the UDP "bye" for the own subnet goes here
    }
    if (m_node) {
        if (m_theMainWin && m_theMainWin->windowAdmin()) {
            m_theMainWin->windowAdmin()->close(); // it lists the directory too
        }
        if (m_theMainWin) {
            m_theMainWin->setDirectory(nullptr); // the node drops the directory it lists
        }
        m_node->close();
    }
    // Other windows are left to their own closing as the program ends.
    // Guarded: closing one window may delete another.
    QList<QPointer<QWidget>> windows;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        windows.append(window);
    }
    for (auto window = windows.rbegin(); window != windows.rend(); ++window) {
        if (*window && (*window)->windowType() == Qt::Sheet && (*window)->isVisible()) {
            (*window)->close();
        }
    }
    if (m_theMainWin) {
        m_theMainWin->recordListLayout(); // before the log window saves the window states
    }
    if (m_theLogWin) {
        m_theLogWin->closeAtQuit(); // after the goodbyes, so their lines reach the file
    }
    if (m_waitCursor) {
        m_waitCursor = false;
        QGuiApplication::restoreOverrideCursor();
    }
}

void app::endAfterCleanup() {
    reportFailures(QStringLiteral("app.quitFinalCleanup"), [this] { quitFinalCleanup(); });
    endRun(0);
}

} // namespace pax
