#include "controls/ProcessWindows.h"

#include <QApplication>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <utility>

namespace pax::ProcessDeclares {

namespace {

bool isFrontableWindow(const QWidget* widget) {
    const Qt::WindowType type = widget->windowType();
    return widget->isWindow() && widget->isVisible() && type != Qt::Popup && type != Qt::ToolTip;
}

// The windows that hiding the program hid, so that showing it brings back those and no others.
// The program's visibility is a property of the whole process, hence one list per process.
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
    void showAll() {
        const QList<QPointer<QWidget>> hidden = std::exchange(m_hidden, {});
        for (const QPointer<QWidget>& window : hidden) {
            if (window) {
                window->show();
            }
        }
    }

private:
    // Appended to, never replaced: hiding twice must not forget what the first time hid.
    QList<QPointer<QWidget>> m_hidden;
};

hiddenWindows& theHiddenWindows() {
    static hiddenWindows windows;
    return windows;
}

} // namespace

void ProcessBringAppToFront(QWidget* window) {
    QWidget* front = nullptr;
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget* each : windows) {
        if (isFrontableWindow(each)) {
            each->raise();
            front = front ? front : each;
        }
    }
    if (window && isFrontableWindow(window->window())) {
        front = window->window();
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

} // namespace pax::ProcessDeclares
