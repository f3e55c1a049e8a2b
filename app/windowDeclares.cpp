/*
 * Tracks the order in which the program's windows were activated, and minimizes, zooms or raises
 * windows on request. An application-wide event filter moves a newly activated window to the front
 * of m_order, and frontToBack turns that into the kind of list bringVisibleCarbonWindowsForward
 * takes. The tracking works only if the application object exists before the windowOrder is built.
 */
#include "app/windowDeclares.h"

#include <QApplication>
#include <QEvent>
#include <QScreen>
#include <QWidget>

namespace pax {

namespace {

bool isProgramWindow(const QWidget* widget) {
    const Qt::WindowType type = widget->windowType();
    return widget->isWindow() && type != Qt::Popup && type != Qt::ToolTip && type != Qt::Desktop;
}

} // namespace

windowOrder::windowOrder() {
    if (QCoreApplication::instance()) {
        QCoreApplication::instance()->installEventFilter(this);
    }
}

QList<QWidget*> windowOrder::frontToBack() const {
    // Windows destroyed since the last call have become null pointers.
    m_order.removeAll(QPointer<QWidget>());
    QList<QWidget*> windows;
    for (const QPointer<QWidget>& window : m_order) {
        windows << window.data();
    }
    const QWidgetList all = QApplication::topLevelWidgets();
    for (QWidget* window : all) {
        if (isProgramWindow(window) && !windows.contains(window)) {
            windows << window;
        }
    }
    return windows;
}

bool windowOrder::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::WindowActivate && watched->isWidgetType()) {
        auto* window = static_cast<QWidget*>(watched);
        // Qt passes the activation on to child widgets as well; only the window itself is
        // recorded, and removing it first keeps one entry per window.
        if (isProgramWindow(window)) {
            m_order.removeAll(QPointer<QWidget>(window));
            m_order.prepend(window);
        }
    }
    return QObject::eventFilter(watched, event);
}

namespace windowDeclares {

void SetWindowCollapsed(QWidget& window) {
    window.showMinimized();
}

void setCarbonWindowZoomed(QWidget& window, QSize mainScreen) {
    if (mainScreen.isEmpty() && QGuiApplication::primaryScreen()) {
        mainScreen = QGuiApplication::primaryScreen()->availableSize();
    }
    // The size includes the frame, and the position is not compared.
    const bool standard = window.isMaximized() || window.frameGeometry().size() == mainScreen;
    if (standard) {
        window.showNormal();
    } else {
        window.showMaximized();
    }
}

void bringVisibleCarbonWindowsForward(const QList<QWidget*>& frontToBack) {
    // Guarded pointers, because showing or raising one window can run handlers that destroy
    // another in the list.
    const QList<QPointer<QWidget>> copy(frontToBack.cbegin(), frontToBack.cend());
    for (auto each = copy.crbegin(); each != copy.crend(); ++each) {
        QWidget* window = each->data();
        if (window && window->isVisible() && !window->isActiveWindow()) {
            window->show();
            window->raise();
        }
    }
}

} // namespace windowDeclares
} // namespace pax
