// The program's icon in the desktop's system tray, where the Dock kept it: its menu, its
// attention mark, and hiding to it.

#include "app/Menu.h"
#include "app/app.h"
#include "app/bundleResources.h"
#include "app/windowMenuItem.h"
#include "controls/ProcessWindows.h"
#include "controls/hidingHandler.h"

#include <QActionEvent>
#include <QMenu>
#include <QPixmap>
#include <QTimer>

namespace pax {

namespace {

// Keeps a menu holding the same items as another, so both show one set of items with one state
// (the Status menu's choices and their check marks). The copy follows a queued call after each
// change: an item being deleted is still leaving the menus when its removal is told.
class menuMirror : public QObject {
public:
    menuMirror(QMenu& source, QMenu& copy)
        : QObject(&copy), m_watched(&source), m_source(&source), m_copy(copy) {
        source.installEventFilter(this);
        follow();
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == m_watched &&
            (event->type() == QEvent::ActionAdded || event->type() == QEvent::ActionRemoved) &&
            !m_pending) {
            m_pending = true;
            QTimer::singleShot(0, this, [this] { follow(); });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void follow() {
        m_pending = false;
        m_copy.clear(); // the items belong to the source: none is deleted here
        if (m_source) {
            m_copy.addActions(m_source->actions());
        }
    }

    // Compared only: the source's removals are told while it is being destroyed, when it is no
    // longer a menu to read through a pointer to one.
    const QObject* m_watched;
    QPointer<QMenu> m_source;
    QMenu& m_copy;
    bool m_pending = false;
};

// The program's picture: the compiled-in one unless a root is given.
QImage programPicture(const QString& resourceRoot) {
    return bundleResources::programIcon(resourceRoot.isEmpty() ? QStringLiteral(":/resources")
                                                               : resourceRoot);
}

} // namespace

QIcon app::programIcon(const QString& resourceRoot) {
    const QImage picture = programPicture(resourceRoot);
    return picture.isNull() ? QIcon() : QIcon(QPixmap::fromImage(picture));
}

QIcon app::attentionIcon(const QString& resourceRoot) {
    const QImage picture = bundleResources::markedForAttention(programPicture(resourceRoot));
    return picture.isNull() ? QIcon() : QIcon(QPixmap::fromImage(picture));
}

namespace {

QAction* windowItem(const Menu& menu, const char* type) {
    const QMenu* windows = menu.menu(QStringLiteral("theWindowMenu"));
    const QList<QAction*> items = windows ? windows->actions() : QList<QAction*>();
    for (QAction* item : items) {
        if (auto* ours = dynamic_cast<windowMenuItem*>(item);
            ours && ours->type() == QLatin1String(type)) {
            return ours;
        }
    }
    return nullptr;
}

} // namespace

void app::makeHidingHandler() {
    makeTrayMenu();
    PXTHidingHandler::look look;
    look.icon = programIcon(m_environment.resourceRoot);
    look.tip = QStringLiteral("Paxtell");
    look.attentionIcon = attentionIcon(m_environment.resourceRoot);
    look.attentionTip = QStringLiteral("Paxtell: something happened while you were away");
    m_myHidingHandler = std::make_unique<PXTHidingHandler>(
        m_theMainWin, *m_environment.tray, std::move(look), m_trayMenu.get(), m_environment.timers);
    m_myHidingHandler->bringBack = [this] { bringToFront(); };
    m_myHidingHandler->addWST();
}

// The windows, the Status menu and Quit, as the menu bar holds them: the same items.
void app::makeTrayMenu() {
    m_trayMenu = std::make_unique<QMenu>();
    QAction* showAll = m_trayMenu->addAction(QStringLiteral("Show Paxtell"));
    connect(showAll, &QAction::triggered, this, [this] {
        if (m_myHidingHandler) {
            m_myHidingHandler->wstMouseLeftButtonDown();
        }
    });
    m_trayMenu->addSeparator();
    for (const char* type : {"WindowMain", "WindowLog"}) {
        if (QAction* item = windowItem(*m_menu, type)) {
            m_trayMenu->addAction(item);
        }
    }
    m_trayMenu->addSeparator();
    if (QMenu* status = m_menu->menu(QStringLiteral("StatusMenu"))) {
        QMenu* copy = m_trayMenu->addMenu(status->title());
        new menuMirror(*status, *copy);
    }
    m_trayMenu->addSeparator();
    if (QAction* quitItem = m_menu->item(QStringLiteral("FileQuit"))) {
        m_trayMenu->addAction(quitItem);
    }
}

void app::hideApplication() {
    if (m_myHidingHandler) {
        m_myHidingHandler->goIntoHiding();
    } else {
        ProcessDeclares::ProcessShowHideApp(false);
    }
}

} // namespace pax
