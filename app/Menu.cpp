#include "app/Menu.h"

#include <QAction>
#include <QMenu>

namespace pax {

Menu::Menu(QWidget* parent) : QMenuBar(parent) {
    QMenu* file = addNamedMenu(QStringLiteral("FileMenu"), tr("&File"));
    addItem(file, QStringLiteral("FileQuit"), tr("Quit"), QKeySequence(Qt::CTRL | Qt::Key_Q));

    QMenu* edit = addNamedMenu(QStringLiteral("EditMenu"), tr("&Edit"));
    addItem(edit, QStringLiteral("EditName"), tr("Name..."));
    addItem(edit, QStringLiteral("EditUsers"), tr("Users..."));
    addItem(edit, QStringLiteral("EditNetworking"), tr("Networking..."));
    edit->addSeparator();
    addItem(edit, QStringLiteral("EditPrefs"), tr("Preferences..."));

    QMenu* status = addNamedMenu(QStringLiteral("StatusMenu"), tr("Status"));
    status->addSeparator();
    addItem(status, QStringLiteral("StatusCustom"), tr("Custom..."),
            QKeySequence(Qt::CTRL | Qt::Key_S));
    addItem(status, QStringLiteral("EditStatusList"), tr("Edit Status Options..."),
            QKeySequence(Qt::CTRL | Qt::Key_T));

    addNamedMenu(QStringLiteral("WindowMenu"), tr("&Window"));

    QMenu* help = addNamedMenu(QStringLiteral("HelpMenu"), tr("&Help"));
    addItem(help, QStringLiteral("HelpLocal"), tr("Paxtell Help"));
    addItem(help, QStringLiteral("HelpDownloadPDF"), tr("Download the Manual"));
    addItem(help, QStringLiteral("HelpBRCwebsite"), tr("Paxtell Web Site"));
    addItem(help, QStringLiteral("HelpNewVersion"), tr("Check for a New Version"));
    addItem(help, QStringLiteral("HelpSupport"), tr("Support"));
    help->addSeparator();
    addItem(help, QStringLiteral("AppleAbout"), tr("About Paxtell"));
}

QAction* Menu::item(const QString& name) const {
    return findChild<QAction*>(name);
}

QMenu* Menu::menu(const QString& name) const {
    return findChild<QMenu*>(name);
}

void Menu::bind(const QString& name, std::function<bool()> handler) {
    m_handlers.insert(name, std::move(handler));
}

QMenu* Menu::addNamedMenu(const QString& name, const QString& title) {
    QMenu* made = addMenu(title);
    made->setObjectName(name);
    connect(made, &QMenu::aboutToShow, this, [this] {
        if (enableMenuItems) {
            enableMenuItems();
        }
    });
    return made;
}

QAction* Menu::addItem(QMenu* menu, const QString& name, const QString& caption,
                       const QKeySequence& keys) {
    QAction* action = menu->addAction(caption);
    action->setObjectName(name);
    action->setShortcut(keys);
    connect(action, &QAction::triggered, this, [this, name] {
        if (const auto handler = m_handlers.value(name)) {
            handler();
        }
    });
    return action;
}

} // namespace pax
