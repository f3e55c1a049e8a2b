#include "controls/ConItem.h"

namespace pax {

ConItem::ConItem() = default;
ConItem::ConItem(const QString& text) : Text(text) {}

void ConItem::Setup(MenuBackend& backend, MenuBackend::MenuRef menu, qint32 position,
                    qint32& idCounter, QList<std::shared_ptr<HCMenu>>& menuList, bool useHelp,
                    qint32 ownMenuId) {
    SetupCarbon(backend, menu, position, idCounter, menuList, useHelp, ownMenuId);
}

void ConItem::DrawInto(QPainter&, qint32, qint32, qint32, bool, bool) {}

void ConItem::SetupCarbon(MenuBackend&, MenuBackend::MenuRef, qint32, qint32&,
                          QList<std::shared_ptr<HCMenu>>&, bool, qint32) {}

} // namespace pax
