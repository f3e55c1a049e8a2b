#pragma once

#include "app/app.h"
#include "ui/admin/windowIPscanning.h"
#include "ui/admin/windowIPscanningList.h"
#include "ui/admin/windowNetworking.h"

#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <QTimer>

#include <functional>

namespace pax::testing {

// The Networking window the program shows, else null.
inline windowNetworking* shownNetworkingWindow() {
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (auto* window = dynamic_cast<windowNetworking*>(top); window && window->isVisible()) {
            return window;
        }
    }
    return nullptr;
}

// Hands the dialog of type Dialog that runs modally once the event loop turns to answer.
template <class Dialog>
void answerModal(const std::function<void(Dialog&)>& answer) {
    QTimer::singleShot(0, [answer] {
        if (auto* dialog = dynamic_cast<Dialog*>(QApplication::activeModalWidget())) {
            answer(*dialog);
        }
    });
}

// Ticks TCP/IP scanning in the window; the scan list editor that opens gets one new range from
// first to last through the address editor, then OK. False when the editor did not run.
inline bool addScanRange(windowNetworking& window, const QString& first, const QString& last) {
    bool ran = false;
    answerModal<windowIPscanningList>([&](windowIPscanningList& list) {
        ran = true;
        answerModal<windowIPscanning>([&](windowIPscanning& editor) {
            editor.address_txt().setText(first);
            editor.range_chk().setChecked(true);
            editor.rangeEnd_txt().setText(last);
            editor.ok_but().click();
        });
        list.new_but().click();
        list.ok_but().click();
    });
    window.useIPscanning_chk().click();
    return ran;
}

} // namespace pax::testing
