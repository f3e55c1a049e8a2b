#include "controls/hidingHandler.h"

namespace pax {

hidingHandler::hidingHandler(QWidget* window) : myWin(window) {}
hidingHandler::~hidingHandler() = default;
void hidingHandler::prefChanged(const QString&, const Variant&, const Variant&) {}
void hidingHandler::setSTonly(bool) {}
void hidingHandler::wstMouseLeftButtonDown() {}
void hidingHandler::showHidingWindows() {}
void hidingHandler::showWindow(QWidget* window) {
    if (window != nullptr) {
        window->show();
    }
}
void hidingHandler::removeWST() {}
void hidingHandler::addWST() {}
void PXTHidingHandler::wstMouseLeftButtonDown() {}
void PXTHidingHandler::showHidingWindows() {}
void PXTHidingHandler::goIntoHiding() {}

} // namespace pax
