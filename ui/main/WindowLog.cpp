#include "ui/main/WindowLog.h"

namespace pax {

WindowLog::WindowLog(std::shared_ptr<preferences> winStates,
                     std::shared_ptr<const screenSet> screens, QWidget* parent)
    : winStateWindow(std::move(screens), parent) {
    initializeWinState(std::move(winStates), stateName);
}
WindowLog::~WindowLog() = default;

} // namespace pax
