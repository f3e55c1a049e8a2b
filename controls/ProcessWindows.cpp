#include "controls/ProcessWindows.h"

#include "platform/platformInfo.h"

#include <QApplication>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <utility>

namespace pax::ProcessDeclares {

namespace {

// A window the window manager does not handle (a tray icon's) is not one of the program's.
bool isFrontableWindow(const QWidget* widget) {
    const Qt::WindowType type = widget->windowType();
    return widget->isWindow() && widget->isVisible() && type != Qt::Popup && type != Qt::ToolTip &&
           !widget->windowFlags().testFlag(Qt::BypassWindowManagerHint);
}

// The windows that hiding or minimizing the program hid, so that showing it brings back those
// and no others. The program's visibility is a property of the whole process, hence one list per
// process.
class hiddenWindows {
public:
    void hideAll() {
        const QWidgetList windows = QApplication::topLevelWidgets();
        for (QWidget* window : windows) {
            if (isFrontableWindow(window)) {
                m_hidden.append(window);
                window->hide();
            }
        }
    }
    void minimizeAll(QWidget* always) {
        QWidgetList windows = QApplication::topLevelWidgets();
        windows.removeAll(always);
        if (always) {
            windows.prepend(always);
        }
        for (QWidget* window : windows) {
            if ((window == always || isFrontableWindow(window)) && !window->isMinimized()) {
                m_minimized.append(window);
                window->showMinimized();
            }
        }
    }
    void showAll() {
        const QList<QPointer<QWidget>> hidden = std::exchange(m_hidden, {});
        for (const QPointer<QWidget>& window : hidden) {
            if (window) {
                window->show();
            }
        }
        const QList<QPointer<QWidget>> minimized = std::exchange(m_minimized, {});
        for (const QPointer<QWidget>& window : minimized) {
            if (window && window->isMinimized()) {
                window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
                window->show();
            }
        }
    }

private:
    // Appended to, never replaced: hiding twice must not forget what the first time hid.
    QList<QPointer<QWidget>> m_hidden;
    QList<QPointer<QWidget>> m_minimized;
};

hiddenWindows& theHiddenWindows() {
    static hiddenWindows windows;
    return windows;
}

} // namespace

namespace {

bool frontWindowOnly(const QWidget* window, const platformInfo* info) {
    qint32 version = 0;
    const platformInfo& system = info ? *info : systemPlatformInfo();
    return window && system.gestalt(QStringLiteral("sysv"), version) &&
           version >= frontWindowOnlyVersion;
}

QWidget* frontWindow(QWidget* given, const QWidgetList& windows) {
    if (given && isFrontableWindow(given->window())) {
        return given->window();
    }
    if (QWidget* active = QApplication::activeWindow(); active && isFrontableWindow(active)) {
        return active;
    }
    for (QWidget* each : windows) {
        if (isFrontableWindow(each)) {
            return each;
        }
    }
    return nullptr;
}

} // namespace

void ProcessBringAppToFront(QWidget* window, const platformInfo* info) {
    theHiddenWindows().showAll();
    const QWidgetList windows = QApplication::topLevelWidgets();
    QWidget* front = frontWindow(window, windows);
    if (!frontWindowOnly(window, info)) {
        for (QWidget* each : windows) {
            if (each != front && isFrontableWindow(each)) {
                each->raise();
            }
        }
    }
    if (front) {
        front->raise(); // the one activated ends on top of the others
        front->activateWindow();
    }
}

void ProcessShowHideApp(bool show) {
    if (show) {
        theHiddenWindows().showAll();
    } else {
        theHiddenWindows().hideAll();
    }
}

void ProcessMinimizeApp(QWidget* always) {
    theHiddenWindows().minimizeAll(always);
}

} // namespace pax::ProcessDeclares
