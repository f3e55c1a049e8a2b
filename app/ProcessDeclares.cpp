#include "app/ProcessDeclares.h"

namespace pax {

class singleCopy::Impl {};

singleCopy::singleCopy(const QString&, std::function<void()>, const QString&) {}
singleCopy::~singleCopy() = default;
bool singleCopy::otherCopyRunning() {
    return false;
}

namespace ProcessDeclares {
bool macProcessSameCreatorRunning(singleCopy& guard) {
    return guard.otherCopyRunning();
}
void ProcessBringAppToFront(QWidget*) {}
void ProcessShowHideApp(bool) {}
} // namespace ProcessDeclares
} // namespace pax
