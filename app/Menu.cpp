#include "app/Menu.h"

#include "controls/menuCommandTarget.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTextEdit>

#include <vector>

namespace pax {

namespace {

// What the framework's standard text editing needs of a focused line or text field.
struct textField {
    QLineEdit* line = nullptr;
    QTextEdit* rich = nullptr;
    QPlainTextEdit* plain = nullptr;

    explicit textField(QWidget* focus)
        : line(qobject_cast<QLineEdit*>(focus)), rich(qobject_cast<QTextEdit*>(focus)),
          plain(qobject_cast<QPlainTextEdit*>(focus)) {}

    bool exists() const { return line || rich || plain; }
    bool readOnly() const {
        return line ? line->isReadOnly() : rich ? rich->isReadOnly() : plain->isReadOnly();
    }
    bool hasSelection() const {
        return line ? line->hasSelectedText()
                    : (rich ? rich->textCursor() : plain->textCursor()).hasSelection();
    }
    bool hasText() const {
        return line ? !line->text().isEmpty()
                    : !(rich ? rich->document() : plain->document())->isEmpty();
    }

    // The items the field's own editing would carry out now.
    QStringList enabledItems() const {
        QStringList names;
        const bool editable = !readOnly();
        if (hasSelection()) {
            names << QStringLiteral("EditCopy");
            if (editable) {
                names << QStringLiteral("EditCut") << QStringLiteral("EditClear");
            }
        }
        const QClipboard* clipboard = QGuiApplication::clipboard();
        if (editable && clipboard && !clipboard->text().isEmpty()) {
            names << QStringLiteral("EditPaste");
        }
        if (hasText()) {
            names << QStringLiteral("EditSelectAll");
        }
        return names;
    }

    bool run(const QString& name) const {
        if (name == QLatin1String("EditCopy")) {
            line ? line->copy() : rich ? rich->copy() : plain->copy();
        } else if (name == QLatin1String("EditSelectAll")) {
            line ? line->selectAll() : rich ? rich->selectAll() : plain->selectAll();
        } else if (readOnly()) {
            return false;
        } else if (name == QLatin1String("EditCut")) {
            line ? line->cut() : rich ? rich->cut() : plain->cut();
        } else if (name == QLatin1String("EditPaste")) {
            line ? line->paste() : rich ? rich->paste() : plain->paste();
        } else if (name == QLatin1String("EditClear")) {
            clearSelection();
        } else {
            return false;
        }
        return true;
    }

    void clearSelection() const {
        if (line) {
            line->del();
            return;
        }
        QTextCursor cursor = rich ? rich->textCursor() : plain->textCursor();
        cursor.removeSelectedText();
        rich ? rich->setTextCursor(cursor) : plain->setTextCursor(cursor);
    }
};

// Enables the items by name on the menu bar.
class itemEnabler : public menuItemEnabler {
public:
    explicit itemEnabler(const Menu& menu) : m_menu(menu) {}
    void enableItem(const QString& itemName) override {
        if (QAction* item = m_menu.item(itemName)) {
            item->setEnabled(true);
        }
    }

private:
    const Menu& m_menu;
};

// The focused widget and its parents that answer menu items, nearest first.
QList<menuCommandTarget*> focusTargets() {
    QList<menuCommandTarget*> targets;
    for (QWidget* widget = QApplication::focusWidget(); widget; widget = widget->parentWidget()) {
        if (auto* target = dynamic_cast<menuCommandTarget*>(widget)) {
            targets << target;
        }
    }
    return targets;
}

// The menus in bar order, each with its own row first. Cmd is Ctrl and Option is Alt; "-" is a
// separator. auto: the enabling pass enables the item by itself; otherwise it stays disabled
// unless the focused controls, the active window or the application enable it.
struct itemDefinition {
    const char* name;
    const char* caption;
    QKeyCombination keys;
    bool autoEnable;
};
struct menuDefinition {
    itemDefinition menu;
    std::vector<itemDefinition> items;
};

constexpr QKeyCombination none{};

const std::vector<menuDefinition>& menuDefinitions() {
    static const std::vector<menuDefinition> menus = {
        {{"theFileMenu", QT_TR_NOOP("&File"), none, false},
         {{"FileQuit", QT_TR_NOOP("Quit"), Qt::CTRL | Qt::Key_Q, true}}},
        {{"UntitledMenu2", QT_TR_NOOP("&Edit"), none, false},
         {{"EditUndo", QT_TR_NOOP("&Undo"), Qt::CTRL | Qt::Key_Z, false},
          {"EditRedo", QT_TR_NOOP("&Redo"), Qt::CTRL | Qt::SHIFT | Qt::Key_Z, false},
          {"UntitledMenu5", "-", none, false},
          {"EditCut", QT_TR_NOOP("&Cut"), Qt::CTRL | Qt::Key_X, false},
          {"EditCopy", QT_TR_NOOP("C&opy"), Qt::CTRL | Qt::Key_C, false},
          {"EditPaste", QT_TR_NOOP("&Paste"), Qt::CTRL | Qt::Key_V, false},
          {"EditClear", QT_TR_NOOP("C&lear"), none, false},
          {"EditSelectAll", QT_TR_NOOP("Select &All"), Qt::CTRL | Qt::Key_A, false},
          {"UntitledMenu4", "-", none, false},
          {"EditName", QT_TR_NOOP("&Name..."), none, false},
          {"EditUsers", QT_TR_NOOP("&Users..."), Qt::CTRL | Qt::Key_U, false},
          {"EditNetworking", QT_TR_NOOP("Net&working..."), none, false},
          {"UntitledMenu3", "-", none, false},
          {"EditPrefs", QT_TR_NOOP("Pre&ferences..."), Qt::CTRL | Qt::Key_Y, false}}},
        {{"StatusMenu", QT_TR_NOOP("Status"), none, true},
         {{"UntitledMenu1", "-", none, true},
          {"StatusCustom", QT_TR_NOOP("Custom..."), Qt::CTRL | Qt::Key_S, true},
          {"EditStatusList", QT_TR_NOOP("Edit Status Options..."), Qt::CTRL | Qt::Key_T, true}}},
        {{"Tools", QT_TR_NOOP("Tools"), none, true},
         {{"ToolsAdminister", QT_TR_NOOP("Administration..."), none, true},
          {"ToolsExport", QT_TR_NOOP("Export..."), none, true},
          {"ToolsScanNetwork", QT_TR_NOOP("&Scan Network"), Qt::CTRL | Qt::Key_K, false}}},
        {{"theWindowMenu", QT_TR_NOOP("&Window"), none, false}, {}},
        {{"Help", QT_TR_NOOP("&Help"), none, false},
         {{"HelpLocal", QT_TR_NOOP("&Paxtell Help"), Qt::CTRL | Qt::Key_Question, false},
          {"UntitledMenu0", "-", none, false},
          {"HelpBRCwebsite", QT_TR_NOOP("&Brindlecote Software Web site"), none, false},
          {"HelpDownloadPDF", QT_TR_NOOP("&Download PDF Manual"), none, false},
          {"HelpNewVersion", QT_TR_NOOP("&Check For New Version"), none, false},
          {"HelpSupport", QT_TR_NOOP("&Technical Support"), none, false},
          {"AppleAbout", QT_TR_NOOP("About Paxtell"), none, false}}},
    };
    return menus;
}

// The items the pass sets by their flag: those the bar defines, never those added later.
bool hasAutoEnableFlag(const QAction* action) {
    return action->property(Menu::autoEnableProperty).isValid();
}

} // namespace

Menu::Menu(QWidget* parent) : QMenuBar(parent) {
    for (const menuDefinition& definition : menuDefinitions()) {
        QMenu* made =
            addNamedMenu(QString::fromLatin1(definition.menu.name), tr(definition.menu.caption));
        // A menu's own flag is kept but never disables the menu: its items carry the states.
        made->setProperty(autoEnableProperty, definition.menu.autoEnable);
        for (const itemDefinition& each : definition.items) {
            addItem(made, QString::fromLatin1(each.name), tr(each.caption), QKeySequence(each.keys),
                    each.autoEnable);
        }
    }
    if (QCoreApplication::instance()) {
        QCoreApplication::instance()->installEventFilter(this);
    }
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
    connect(made, &QMenu::aboutToShow, this, [this] { updateItems(); });
    return made;
}

QAction* Menu::addItem(QMenu* menu, const QString& name, const QString& caption,
                       const QKeySequence& keys, bool autoEnable) {
    QAction* action =
        caption == QLatin1String("-") ? menu->addSeparator() : menu->addAction(caption);
    action->setObjectName(name);
    action->setProperty(autoEnableProperty, autoEnable);
    if (action->isSeparator()) {
        return action;
    }
    action->setShortcut(keys);
    // Every window of the program reaches the menu bar, as one bar serves them all.
    action->setShortcutContext(Qt::ApplicationShortcut);
    connect(action, &QAction::triggered, this, [this, name] { choose(name); });
    return action;
}

// Those who answer items now, nearest first: the focused widget and its parents, then the active
// window when it answers items and is not among them.
QList<menuCommandTarget*> Menu::commandTargets() const {
    QList<menuCommandTarget*> targets = focusTargets();
    if (auto* window = dynamic_cast<menuCommandTarget*>(QApplication::activeWindow());
        window && !targets.contains(window)) {
        targets << window;
    }
    return targets;
}

void Menu::updateItems() {
    if (renewAddedItems) {
        renewAddedItems();
    }
    for (QAction* action : findChildren<QAction*>()) {
        if (hasAutoEnableFlag(action) && !action->isSeparator()) {
            action->setEnabled(action->property(autoEnableProperty).toBool());
        }
    }
    itemEnabler enabler(*this);
    const textField field(QApplication::focusWidget());
    if (field.exists()) {
        for (const QString& name : field.enabledItems()) {
            enabler.enableItem(name);
        }
    }
    for (menuCommandTarget* target : commandTargets()) {
        target->enableMenuItems(enabler);
    }
    if (enableMenuItems) {
        enableMenuItems();
    }
}

bool Menu::choose(const QString& name) {
    for (menuCommandTarget* target : commandTargets()) {
        if (target->menuItemAction(name)) {
            return true;
        }
    }
    if (const auto handler = m_handlers.value(name); handler && handler()) {
        return true;
    }
    // Undo and Redo belong to our own fields only: a Qt text field's own history never acts.
    const textField field(QApplication::focusWidget());
    return field.exists() && name != QLatin1String("EditUndo") &&
           name != QLatin1String("EditRedo") && field.run(name);
}

QAction* Menu::itemForKeys(const QKeySequence& pressed) const {
    for (QAction* action : findChildren<QAction*>()) {
        if (!action->isSeparator() && !action->shortcut().isEmpty() &&
            action->shortcut() == pressed) {
            return action;
        }
    }
    return nullptr;
}

// The menu bar's keys win over the focused widget's own, and the enabling pass runs before a
// shortcut acts, so a key whose item is disabled does nothing at all. While a modal dialog is
// up, Qt keeps the bar's shortcuts from acting, and the dialog's fields keep their keys.
bool Menu::eventFilter(QObject* watched, QEvent* event) {
    const bool override = event->type() == QEvent::ShortcutOverride;
    if ((!override && event->type() != QEvent::KeyPress) ||
        (!watched->isWindowType() && !watched->isWidgetType()) ||
        QApplication::activeModalWidget()) {
        return QMenuBar::eventFilter(watched, event);
    }
    const auto* key = static_cast<QKeyEvent*>(event);
    const QKeySequence pressed(key->keyCombination());
    QAction* action = itemForKeys(pressed);
    // The pass may give an item the keys held (Quit takes Ctrl+Alt+Q while both are down), so
    // keys that no item has yet are matched again after it. Every item's keys hold Ctrl.
    if (!action && override && key->modifiers().testFlag(Qt::ControlModifier)) {
        updateItems();
        action = itemForKeys(pressed);
        if (action) {
            event->ignore();
            return true;
        }
    }
    if (!action) {
        return QMenuBar::eventFilter(watched, event);
    }
    if (override) {
        // The override travels up the focused widget's parents; one pass is enough.
        if (watched == QApplication::focusWidget() || watched == QGuiApplication::focusObject() ||
            !QApplication::focusWidget()) {
            updateItems();
        }
        event->ignore();
        return true;
    }
    // A key press reaches here only when no shortcut took the key: the item is disabled, or Qt
    // passed over the bar because its window is hidden. One bar serves every window, so the
    // item acts all the same.
    if (QApplication::activePopupWidget()) {
        return QMenuBar::eventFilter(watched, event);
    }
    if (action->isEnabled()) {
        action->trigger();
    }
    return true;
}

} // namespace pax
