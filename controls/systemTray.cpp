/*
 * Puts an icon in the desktop's tray through one QSystemTrayIcon, which show() makes when first
 * needed and hide() keeps for the next show(). Further calls of show() update that same icon. The
 * menu is borrowed, so hide(), which the destructor also calls, detaches it.
 */
#include "controls/systemTray.h"

#include <QMenu>
#include <QSystemTrayIcon>

namespace pax {

qtSystemTray::qtSystemTray() = default;

qtSystemTray::~qtSystemTray() {
    hide();
}

bool qtSystemTray::isAvailable() const {
    return QSystemTrayIcon::isSystemTrayAvailable();
}

void qtSystemTray::show(const QIcon& icon, const QString& tip, QMenu* menu) {
    if (!m_icon) {
        if (!isAvailable()) {
            return;
        }
        m_icon = std::make_unique<QSystemTrayIcon>();
        QObject::connect(m_icon.get(), &QSystemTrayIcon::activated, m_icon.get(),
                         [this](QSystemTrayIcon::ActivationReason reason) {
                             // Opening the menu and a middle click arrive as other reasons and are
                             // left out.
                             if ((reason == QSystemTrayIcon::Trigger ||
                                  reason == QSystemTrayIcon::DoubleClick) &&
                                 clicked) {
                                 clicked();
                             }
                         });
    }
    m_icon->setIcon(icon);
    m_icon->setToolTip(tip);
    if (m_icon->contextMenu() != menu) {
        m_icon->setContextMenu(menu);
    }
    m_icon->show();
}

void qtSystemTray::hide() {
    if (m_icon) {
        m_icon->hide();
        m_icon->setContextMenu(nullptr);
    }
}

} // namespace pax
