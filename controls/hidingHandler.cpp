/*
 * Takes the program's windows out of sight and back by way of a tray icon, or minimizes them when
 * no icon can serve. addWST shows the icon, or looks for a tray again on a timer until there is
 * one; goIntoHiding then picks hiding or minimizing, and a click on the icon undoes either.
 * removeWST ends both the look and the icon.
 */
#include "controls/hidingHandler.h"

#include "controls/ProcessWindows.h"
#include "controls/systemTray.h"

#include <algorithm>

namespace pax {

hidingHandler::hidingHandler(QWidget* window) : myWin(window) {}
hidingHandler::~hidingHandler() = default;
void hidingHandler::prefChanged(const QString&, const Variant&, const Variant&) {}
void hidingHandler::setSTonly(bool) {}
void hidingHandler::wstMouseLeftButtonDown() {}
void hidingHandler::showHidingWindows() {}
void hidingHandler::showWindow(QWidget* window) {
    if (window == nullptr) {
        return;
    }
    if (window->isMinimized()) {
        // Clears only the minimized bit, so a maximized window comes back maximized.
        window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    }
    window->show();
}
void hidingHandler::removeWST() {}
void hidingHandler::addWST() {}

PXTHidingHandler::PXTHidingHandler(QWidget* window, systemTray& tray, look appearance, QMenu* menu,
                                   const timerDriverFactory& timers)
    : hidingHandler(window), m_tray(&tray), m_look(std::move(appearance)), m_menu(menu),
      m_lookForTray(timers ? timers() : makeQtTimerDriver()) {
    m_tray->clicked = [this] { wstMouseLeftButtonDown(); };
    m_lookForTray->setCallback([this] { showIcon(); });
}

PXTHidingHandler::PXTHidingHandler(QWidget* window) : hidingHandler(window) {}

PXTHidingHandler::~PXTHidingHandler() {
    removeWST();
    // The tray outlives the hider and its handler captures this, so it must not stay set.
    if (m_tray) {
        m_tray->clicked = nullptr;
    }
}

void PXTHidingHandler::addWST() {
    showIcon();
}

void PXTHidingHandler::showIcon() {
    if (!m_tray) {
        return;
    }
    if (!m_tray->isAvailable()) {
        // A desktop without a tray may never get one: the looks grow rarer, so that an idle
        // program is not woken every few seconds for nothing.
        m_lookForTray->arm(m_trayLookMs, false);
        // The waits run 10000, 20000, 40000, then 60000 ms, where the doubled 80000 is capped.
        m_trayLookMs = std::min(m_trayLookMs * 2, trayLookLongestMs);
        return;
    }
    m_lookForTray->disarm();
    m_trayLookMs = trayLookMs;
    const bool marked = m_attention;
    m_tray->show(marked ? m_look.attentionIcon : m_look.icon,
                 marked ? m_look.attentionTip : m_look.tip, m_menu);
    m_iconShown = true;
}

void PXTHidingHandler::removeWST() {
    if (m_lookForTray) {
        m_lookForTray->disarm();
    }
    // A later addWST starts again from the shortest wait.
    m_trayLookMs = trayLookMs;
    if (m_tray && m_iconShown) {
        m_tray->hide();
    }
    m_iconShown = false;
}

void PXTHidingHandler::wstMouseLeftButtonDown() {
    setAttention(false);
    showHidingWindows();
    if (bringBack) {
        bringBack();
    }
}

void PXTHidingHandler::showHidingWindows() {
    ProcessDeclares::ProcessShowHideApp(true);
}

// The tray may have gone since the icon was shown (its panel ended): then nothing would bring
// hidden windows back.
void PXTHidingHandler::goIntoHiding() {
    // m_iconShown becomes true only after showIcon has found m_tray non-null, so the pointer needs
    // no check here.
    if (m_iconShown && m_tray->isAvailable()) {
        ProcessDeclares::ProcessShowHideApp(false);
    } else {
        ProcessDeclares::ProcessMinimizeApp(myWin);
    }
}

void PXTHidingHandler::setAttention(bool wanted) {
    if (m_attention == wanted) {
        return;
    }
    m_attention = wanted;
    // Without an icon only the flag changes; showIcon reads it once a tray appears.
    if (m_iconShown) {
        showIcon();
    }
}

} // namespace pax
