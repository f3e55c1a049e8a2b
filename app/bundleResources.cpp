#include "app/bundleResources.h"

namespace pax {

bundleResources::bundleResources(QString root, QString soundFolder)
    : m_root(std::move(root)), m_soundFolder(std::move(soundFolder)) {}
QString bundleResources::PaxtellStatusChange() {
    return QString();
}
std::shared_ptr<const QImage> bundleResources::logoBig() {
    return nullptr;
}
std::shared_ptr<const QImage> bundleResources::logoSmall() {
    return nullptr;
}
std::shared_ptr<const QImage> bundleResources::Iconlock() {
    return nullptr;
}
std::shared_ptr<const QImage> bundleResources::AboutBox() {
    return nullptr;
}
std::shared_ptr<const QImage> bundleResources::destOn() {
    return nullptr;
}
std::shared_ptr<const QImage> bundleResources::destOff() {
    return nullptr;
}
std::shared_ptr<const QImage> bundleResources::destDash() {
    return nullptr;
}

} // namespace pax
