/*
 * Checks the menu bar by itself, first its fixed contents and then how its items are enabled and
 * reached by shortcut. The contents are turned into one text row per menu or item and compared as
 * a list, so a change in order, caption or flag shows as a differing row. For enabling, a window
 * that owns the scan command, a text field and two bound handlers stand in for the program. An
 * enabling pass asks the active window what it allows before a shortcut acts, and the counters
 * show who answered.
 */
#include "app/Menu.h"
#include "controls/menuCommandTarget.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QSet>
#include <QTest>

#include <gtest/gtest.h>

namespace pax {
namespace {

// One row per menu and item in bar order: name, caption, shortcut and auto-enable flag.
QStringList describe(const Menu& bar) {
    // Both kinds of row have four fields, and two leading spaces mark an item. A menu leaves the
    // shortcut field empty, as in "StatusMenu|Status||auto"; a separator has "-" for its caption,
    // and its name still shows.
    QStringList rows;
    for (const QAction* menuAction : bar.actions()) {
        const QMenu* menu = menuAction->menu();
        rows << QStringLiteral("%1|%2||%3")
                    .arg(menu->objectName(), menu->title(),
                         menu->property(Menu::autoEnableProperty).toBool() ? "auto" : "");
        for (const QAction* item : menu->actions()) {
            rows << QStringLiteral("  %1|%2|%3|%4")
                        .arg(item->objectName(), item->isSeparator() ? "-" : item->text(),
                             item->shortcut().toString(),
                             item->property(Menu::autoEnableProperty).toBool() ? "auto" : "");
        }
    }
    return rows;
}

TEST(MenuBar, HoldsTheSixMenusWithTheirItemsShortcutsAndFlags) {
    const Menu bar;
    const QStringList expected = {
        "theFileMenu|&File||",
        "  FileQuit|Quit|Ctrl+Q|auto",
        "UntitledMenu2|&Edit||",
        "  EditUndo|&Undo|Ctrl+Z|",
        "  EditRedo|&Redo|Ctrl+Shift+Z|",
        "  UntitledMenu5|-||",
        "  EditCut|&Cut|Ctrl+X|",
        "  EditCopy|C&opy|Ctrl+C|",
        "  EditPaste|&Paste|Ctrl+V|",
        "  EditClear|C&lear||",
        "  EditSelectAll|Select &All|Ctrl+A|",
        "  UntitledMenu4|-||",
        "  EditName|&Name...||",
        "  EditUsers|&Users...|Ctrl+U|",
        "  EditNetworking|Net&working...||",
        "  UntitledMenu3|-||",
        "  EditPrefs|Pre&ferences...|Ctrl+Y|",
        "StatusMenu|Status||auto",
        "  UntitledMenu1|-||auto",
        "  StatusCustom|Custom...|Ctrl+S|auto",
        "  EditStatusList|Edit Status Options...|Ctrl+T|auto",
        "Tools|Tools||auto",
        "  ToolsAdminister|Administration...||auto",
        "  ToolsExport|Export...||auto",
        "  ToolsScanNetwork|&Scan Network|Ctrl+K|",
        "theWindowMenu|&Window||",
        "Help|&Help||",
        "  HelpLocal|&Paxtell Help|Ctrl+?|",
        "  UntitledMenu0|-||",
        "  HelpBRCwebsite|&Brindlecote Software Web site||",
        "  HelpDownloadPDF|&Download PDF Manual||",
        "  HelpNewVersion|&Check For New Version||",
        "  HelpSupport|&Technical Support||",
        "  AppleAbout|About Paxtell||",
    };
    EXPECT_EQ(describe(bar), expected);

    // Found by name, a menu or item is always the one meant.
    QSet<QString> names;
    // Cuts a row down to its name, so "  EditCut|&Cut|Ctrl+X|" gives "EditCut". The set drops
    // duplicates, so a size equal to the number of rows proves the names unique, separators
    // included.
    for (const QString& row : expected) {
        names.insert(row.trimmed().section(QLatin1Char('|'), 0, 0));
    }
    EXPECT_EQ(names.size(), expected.size());
    // Nothing is disabled before the first enabling pass.
    for (const QAction* item : bar.findChildren<QAction*>()) {
        EXPECT_TRUE(item->isEnabled()) << item->objectName().toStdString();
    }
}

// A window that answers the Scan Network item while no scan runs.
class ScanningWindow : public QMainWindow, public menuCommandTarget {
public:
    void enableMenuItems(menuItemEnabler& items) override {
        if (!scanning) {
            items.enableItem(QStringLiteral("ToolsScanNetwork"));
        }
    }
    bool menuItemAction(const QString& itemName) override {
        // False tells the bar that this window doesn't handle the item; true reports it as done.
        if (itemName != QLatin1String("ToolsScanNetwork")) {
            return false;
        }
        ++scans;
        return true;
    }
    bool scanning = false;
    int scans = 0;
};

class MenuBarEnabling : public ::testing::Test {
protected:
    MenuBarEnabling() {
        window.setMenuBar(bar);
        window.setCentralWidget(field);
        field->setText(QStringLiteral("ten.0.0.1"));
        // The handlers count and report success in one expression, since the count is above zero
        // after the increment.
        bar->bind(QStringLiteral("ToolsExport"), [this] { return ++exports > 0; });
        bar->bind(QStringLiteral("EditName"), [this] { return ++names > 0; });
        window.show();
        activate(window);
        field->setFocus();
        // On platforms where a line edit takes Ctrl+K to delete up to the end, a key that reached
        // the field would leave only "ten". An unchanged text thus shows that the field didn't get
        // it.
        field->setCursorPosition(3);
    }
    // Kept apart from the constructor because ASSERT needs a function returning void. A failure
    // here leaves only this helper, and the test goes on with a recorded failure.
    static void activate(QWidget& shown) {
        shown.activateWindow();
        ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &shown; }, 10000));
    }

    ScanningWindow window;
    // The window owns the bar after setMenuBar and the field after setCentralWidget, so neither is
    // deleted here.
    Menu* bar = new Menu;
    QLineEdit* field = new QLineEdit;
    int exports = 0;
    int names = 0;
};

TEST_F(MenuBarEnabling, AnItemNotAutoEnabledActsOnlyWhileItsOwnerEnablesIt) {
    bar->updateItems();
    EXPECT_TRUE(bar->item(QStringLiteral("ToolsScanNetwork"))->isEnabled());
    EXPECT_TRUE(bar->item(QStringLiteral("ToolsExport"))->isEnabled()); // no enabling code
    EXPECT_FALSE(bar->item(QStringLiteral("EditName"))->isEnabled());   // nobody enables it
    QTest::keyClick(field, Qt::Key_K, Qt::ControlModifier);
    EXPECT_EQ(window.scans, 1); // the active window answered the shortcut

    window.scanning = true; // the pass runs before the shortcut acts
    QTest::keyClick(field, Qt::Key_K, Qt::ControlModifier);
    EXPECT_EQ(window.scans, 1);
    EXPECT_FALSE(bar->item(QStringLiteral("ToolsScanNetwork"))->isEnabled());
    EXPECT_EQ(field->text(), QStringLiteral("ten.0.0.1")); // nor did the field take the key

    bar->item(QStringLiteral("EditName"))->trigger(); // a disabled item does nothing
    EXPECT_EQ(names, 0);
    // With the hook in place something enables the item during the pass, and the trigger that did
    // nothing before now counts one.
    bar->enableMenuItems = [this] { bar->item(QStringLiteral("EditName"))->setEnabled(true); };
    bar->updateItems();
    bar->item(QStringLiteral("EditName"))->trigger();
    EXPECT_EQ(names, 1);
}

TEST_F(MenuBarEnabling, ShortcutsActFromAWindowWithoutTheBar) {
    QWidget other;
    auto* typed = new QLineEdit(&other);
    other.show();
    activate(other);
    typed->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == typed; }));

    // The item has no shortcut of its own, so the test gives it one. Its handler is bound to the
    // bar and not to a window, which is why it acts from any active window.
    bar->item(QStringLiteral("ToolsExport"))->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
    QTest::keyClick(typed, Qt::Key_E, Qt::ControlModifier);
    EXPECT_EQ(exports, 1);
    // The scan belongs to the main window, which is not the active one now.
    QTest::keyClick(typed, Qt::Key_K, Qt::ControlModifier);
    EXPECT_EQ(window.scans, 0);

    window.hide(); // Qt passes over the keys of a hidden window's bar; the one bar still serves
    QTest::keyClick(typed, Qt::Key_E, Qt::ControlModifier);
    EXPECT_EQ(exports, 2);
}

} // namespace
} // namespace pax
