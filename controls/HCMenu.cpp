#include "controls/HCMenu.h"

namespace pax {

HCMenu::HCMenu(MenuBackend& backend) : HCMenu(backend, QStringLiteral("M")) {}

HCMenu::HCMenu(MenuBackend& backend, const QString& title) : Title(title), m_backend(&backend) {
    FontSize = backend.sysFontSize();
}

HCMenu* HCMenu::Open(qint32 x, qint32 y, QWidget* window) {
    return ShowMenu(x, y, window);
}
HCMenu* HCMenu::Open(qint32 x, qint32 y) {
    return Open(x, y, nullptr);
}
void HCMenu::BuildHierOrder(qint32&) {}
void HCMenu::MakeFontMenu(bool) {}
void HCMenu::MakeStyleMenu(bool) {}
void HCMenu::UncheckAll() {}
void HCMenu::SetAllEnabled(bool) {}
void HCMenu::RemoveAll() {
    Items.clear();
}
void HCMenu::AssertMenuItemProperties(HCMenu&) {}
void HCMenu::MakeMe() {}
void HCMenu::Cleanup(qint32) {}
void HCMenu::OffsetToVisible(HCMenu&) {}
HCMenu* HCMenu::ShowMenu(qint32, qint32, QWidget*) {
    return nullptr;
}

} // namespace pax
