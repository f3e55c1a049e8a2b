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

namespace pax {

namespace {

// The Edit items whose state and command follow the focus.
const QStringList& focusItems() {
    static const QStringList names = {QStringLiteral("EditUndo"),     QStringLiteral("EditRedo"),
                                      QStringLiteral("EditCut"),      QStringLiteral("EditCopy"),
                                      QStringLiteral("EditPaste"),    QStringLiteral("EditClear"),
                                      QStringLiteral("EditSelectAll")};
    return names;
}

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

} // namespace

Menu::Menu(QWidget* parent) : QMenuBar(parent) {
    QMenu* file = addNamedMenu(QStringLiteral("FileMenu"), tr("&File"));
    addItem(file, QStringLiteral("FileQuit"), tr("Quit"), QKeySequence(Qt::CTRL | Qt::Key_Q));

    addEditMenu();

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

    if (QCoreApplication::instance()) {
        QCoreApplication::instance()->installEventFilter(this);
    }
}

void Menu::addEditMenu() {
    QMenu* edit = addNamedMenu(QStringLiteral("EditMenu"), tr("&Edit"));
    addItem(edit, QStringLiteral("EditUndo"), tr("&Undo"), QKeySequence(Qt::CTRL | Qt::Key_Z));
    addItem(edit, QStringLiteral("EditRedo"), tr("&Redo"),
            QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z));
    edit->addSeparator();
    addItem(edit, QStringLiteral("EditCut"), tr("&Cut"), QKeySequence(Qt::CTRL | Qt::Key_X));
    addItem(edit, QStringLiteral("EditCopy"), tr("C&opy"), QKeySequence(Qt::CTRL | Qt::Key_C));
    addItem(edit, QStringLiteral("EditPaste"), tr("&Paste"), QKeySequence(Qt::CTRL | Qt::Key_V));
    addItem(edit, QStringLiteral("EditClear"), tr("C&lear"));
    addItem(edit, QStringLiteral("EditSelectAll"), tr("Select &All"),
            QKeySequence(Qt::CTRL | Qt::Key_A));
    edit->addSeparator();
    addItem(edit, QStringLiteral("EditName"), tr("&Name..."));
    addItem(edit, QStringLiteral("EditUsers"), tr("&Users..."), QKeySequence(Qt::CTRL | Qt::Key_U));
    addItem(edit, QStringLiteral("EditNetworking"), tr("Net&working..."));
    edit->addSeparator();
    addItem(edit, QStringLiteral("EditPrefs"), tr("Pre&ferences..."),
            QKeySequence(Qt::CTRL | Qt::Key_Y));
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

void Menu::updateItems() {
    for (const QString& name : focusItems()) {
        if (QAction* action = item(name)) {
            action->setEnabled(false);
        }
    }
    itemEnabler enabler(*this);
    const textField field(QApplication::focusWidget());
    if (field.exists()) {
        for (const QString& name : field.enabledItems()) {
            enabler.enableItem(name);
        }
    }
    for (menuCommandTarget* target : focusTargets()) {
        target->enableMenuItems(enabler);
    }
    if (enableMenuItems) {
        enableMenuItems();
    }
}

bool Menu::choose(const QString& name) {
    for (menuCommandTarget* target : focusTargets()) {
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

// A text field claims the standard editing keys for itself before the shortcuts are looked at;
// the Edit items' keys go to the menu bar instead, with their states brought up to date.
bool Menu::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::ShortcutOverride || !watched->isWidgetType()) {
        return QMenuBar::eventFilter(watched, event);
    }
    const auto* key = static_cast<QKeyEvent*>(event);
    const QKeySequence pressed(key->keyCombination());
    for (const QString& name : focusItems()) {
        const QAction* action = item(name);
        if (action && !action->shortcut().isEmpty() && action->shortcut() == pressed) {
            // The override travels up the focused widget's parents; one pass is enough.
            if (watched == QApplication::focusWidget()) {
                updateItems();
            }
            event->ignore();
            return true;
        }
    }
    return QMenuBar::eventFilter(watched, event);
}

QMenu* Menu::addNamedMenu(const QString& name, const QString& title) {
    QMenu* made = addMenu(title);
    made->setObjectName(name);
    connect(made, &QMenu::aboutToShow, this, [this] { updateItems(); });
    return made;
}

QAction* Menu::addItem(QMenu* menu, const QString& name, const QString& caption,
                       const QKeySequence& keys) {
    QAction* action = menu->addAction(caption);
    action->setObjectName(name);
    action->setShortcut(keys);
    // Every window of the program reaches the menu bar, as one bar serves them all.
    action->setShortcutContext(Qt::ApplicationShortcut);
    connect(action, &QAction::triggered, this, [this, name] { choose(name); });
    return action;
}

} // namespace pax
