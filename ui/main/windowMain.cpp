#include "ui/main/windowMain.h"

namespace pax {

windowMain::windowMain(std::shared_ptr<preferences> winStates, TQdestinationList* directory,
                       std::shared_ptr<const screenSet> screens, QWidget* parent)
    : winStateWindow(std::move(screens), parent) {
    setDirectory(directory);
    initializeWinState(std::move(winStates), stateName);
}
windowMain::~windowMain() = default;
void windowMain::setDirectory(TQdestinationList* directory) { m_directory = directory; }
void windowMain::setMenuBar(QMenuBar*) {}
void windowMain::setScanning(bool) {}
bool windowMain::scanning() const { return false; }
void windowMain::destinationStatusChanged(const QString&, const QString&) {}
void windowMain::destinationStatusRefresh(TQdestinationList&, const QString&) {}
void windowMain::refill() {}

} // namespace pax
