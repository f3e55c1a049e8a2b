/*
 * Checks how a menu bar decides which editing items are enabled and who answers one that is
 * triggered. The fixture puts two nested targets, a text field and a plain button into one shown
 * window, and the routing tests move the keyboard focus among such widgets before they refresh the
 * bar or trigger items. A refresh shows in the enabled state of the items, a trigger in the names
 * a target recorded, in a handler's counter or in a field's text. The window has to be active
 * first, since the focus depends on it.
 */
#include "app/Menu.h"
#include "controls/menuCommandTarget.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace pax {
namespace {

// A control that enables and consumes the items it is given, and records what it was asked.
class FakeTarget : public QWidget, public menuCommandTarget {
public:
    // The answers serve twice: as the items enabled on a refresh and, if consumes is true, as the
    // ones menuItemAction() accepts.
    explicit FakeTarget(QStringList answers, bool consumes)
        : m_answers(std::move(answers)), m_consumes(consumes) {
        setFocusPolicy(Qt::StrongFocus);
    }
    void enableMenuItems(menuItemEnabler& items) override {
        for (const QString& name : m_answers) {
            items.enableItem(name);
        }
    }
    bool menuItemAction(const QString& itemName) override {
        // Recorded before the answer is decided, so a refused item shows too; this is how a test
        // sees an item pass through a target on its way up.
        asked << itemName;
        return m_consumes && m_answers.contains(itemName);
    }
    QStringList asked;

private:
    QStringList m_answers;
    bool m_consumes;
};

// enabledFocusItems() reports in this order, whatever order the targets enable items in, so
// expected lists must follow it.
const QStringList kFocusItems = {"EditUndo",  "EditRedo",  "EditCut",      "EditCopy",
                                 "EditPaste", "EditClear", "EditSelectAll"};

class MenuRouting : public ::testing::Test {
protected:
    MenuRouting() {
        // The window takes ownership of the bar and of outer, and the layout makes inner, field
        // and button children of outer. That parentage is the chain the routing climbs, and it is
        // why the raw pointers are never deleted here.
        window.setMenuBar(bar);
        window.setCentralWidget(outer);
        auto* layout = new QVBoxLayout(outer);
        layout->addWidget(inner);
        layout->addWidget(field);
        layout->addWidget(button);
        bar->enableMenuItems = [this] { ++appPasses; };
        bar->bind(QStringLiteral("EditSelectAll"), [this] {
            ++boundHandlerRuns;
            return false;
        });
        window.show();
        window.activateWindow();
        // Activation comes through the event loop, hence the wait. ASSERT_TRUE cannot stand in a
        // constructor, because it returns an expression.
        EXPECT_TRUE(
            QTest::qWaitFor([this] { return QApplication::activeWindow() == &window; }, 10000));
    }

    // A failed ASSERT ends only this helper; the calling test goes on.
    void focus(QWidget* widget) {
        widget->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([widget] { return QApplication::focusWidget() == widget; }));
    }

    QStringList enabledFocusItems() {
        QStringList enabled;
        for (const QString& name : kFocusItems) {
            if (bar->item(name)->isEnabled()) {
                enabled << name;
            }
        }
        return enabled;
    }

    QMainWindow window;
    Menu* bar = new Menu;
    FakeTarget* outer = new FakeTarget({"EditSelectAll"}, false);
    FakeTarget* inner = new FakeTarget({"EditUndo", "EditCut"}, true);
    QLineEdit* field = new QLineEdit;
    QPushButton* button = new QPushButton(QStringLiteral("OK"));
    int appPasses = 0;
    int boundHandlerRuns = 0;
};

TEST_F(MenuRouting, TheEditMenuHoldsItsItemsInOrder) {
    QStringList captions;
    // An item without a shortcut adds nothing after its text, so "C&lear" stands alone while
    // "&Undo" becomes "&UndoCtrl+Z".
    for (const QAction* action : bar->menu(QStringLiteral("UntitledMenu2"))->actions()) {
        captions << (action->isSeparator() ? QStringLiteral("-") : action->text()) +
                        action->shortcut().toString();
    }
    EXPECT_EQ(captions,
              QStringList({"&UndoCtrl+Z", "&RedoCtrl+Shift+Z", "-", "&CutCtrl+X", "C&opyCtrl+C",
                           "&PasteCtrl+V", "C&lear", "Select &AllCtrl+A", "-", "&Name...",
                           "&Users...Ctrl+U", "Net&working...", "-", "Pre&ferences...Ctrl+Y"}));
}

TEST_F(MenuRouting, TheFocusedTargetAndItsParentsEnableAndAnswerItems) {
    focus(inner);
    // Emitting the signal runs the refresh without opening a popup. Undo and Cut come from inner,
    // Select All from outer.
    Q_EMIT bar->menu(QStringLiteral("UntitledMenu2"))->aboutToShow();
    EXPECT_EQ(enabledFocusItems(), QStringList({"EditUndo", "EditCut", "EditSelectAll"}));
    EXPECT_EQ(appPasses, 1);

    bar->item(QStringLiteral("EditCut"))->trigger(); // consumed by the focused target
    EXPECT_EQ(inner->asked, QStringList{"EditCut"});
    EXPECT_TRUE(outer->asked.isEmpty());

    bar->item(QStringLiteral("EditSelectAll"))->trigger(); // asked up the chain, then the app
    EXPECT_EQ(inner->asked.last(), QStringLiteral("EditSelectAll"));
    EXPECT_EQ(outer->asked, QStringList{"EditSelectAll"});
    EXPECT_EQ(boundHandlerRuns, 1);
}

TEST_F(MenuRouting, WithoutATargetOrTextFieldTheEditItemsAreDisabled) {
    focus(button);
    // Switched off first, so that the enabled state checked below can only come from the new
    // callback.
    bar->item(QStringLiteral("EditName"))->setEnabled(false);
    bar->enableMenuItems = [this] { bar->item(QStringLiteral("EditName"))->setEnabled(true); };
    bar->updateItems();
    // The button's parent is still a target: it alone answers Select All.
    EXPECT_EQ(enabledFocusItems(), QStringList{"EditSelectAll"});
    EXPECT_TRUE(bar->item(QStringLiteral("EditName"))->isEnabled());

    // Replacing the central widget gives up outer and its children to deletion, so those pointers
    // must not be used from here on. The new button has no target above it.
    window.setCentralWidget(new QPushButton(QStringLiteral("Alone")));
    focus(window.centralWidget());
    bar->updateItems();
    EXPECT_TRUE(enabledFocusItems().isEmpty());
}

TEST_F(MenuRouting, AQtTextFieldDoesItsOwnStandardEditing) {
    QGuiApplication::clipboard()->setText(QStringLiteral("pasted"));
    field->setText(QStringLiteral("back at three"));
    focus(field);
    // Selects "back " with its space: Copy must yield those five characters and Clear must leave
    // "at three".
    field->setSelection(0, 5);
    bar->updateItems();
    EXPECT_EQ(enabledFocusItems(),
              QStringList({"EditCut", "EditCopy", "EditPaste", "EditClear", "EditSelectAll"}));
    bar->item(QStringLiteral("EditCopy"))->trigger();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("back "));
    bar->item(QStringLiteral("EditClear"))->trigger();
    EXPECT_EQ(field->text(), QStringLiteral("at three"));
    bar->item(QStringLiteral("EditUndo"))->trigger(); // Qt's own history never acts
    EXPECT_EQ(field->text(), QStringLiteral("at three"));
    bar->item(QStringLiteral("EditSelectAll"))->trigger();
    EXPECT_EQ(field->selectedText(), QStringLiteral("at three"));

    field->setReadOnly(true);
    // With "at" selected, a missing selection cannot be the reason Cut and Clear are off; being
    // read-only is.
    field->setSelection(0, 2);
    bar->updateItems();
    EXPECT_EQ(enabledFocusItems(), QStringList({"EditCopy", "EditSelectAll"}));
}

TEST_F(MenuRouting, TheMenuShortcutsWinOverATextFieldsOwnKeys) {
    auto* target = new FakeTarget({"EditUndo", "EditSelectAll"}, true);
    auto* typed = new QLineEdit(target);
    outer->layout()->addWidget(target);
    focus(typed);
    QTest::keyClicks(typed, QStringLiteral("abc"));
    typed->setCursorPosition(1);

    // Were the field to handle these keys itself, Ctrl+Z would undo the typing and Ctrl+A would
    // select the text.
    QTest::keyClick(typed, Qt::Key_Z, Qt::ControlModifier);
    QTest::keyClick(typed, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(target->asked, QStringList({"EditUndo", "EditSelectAll"}));
    EXPECT_EQ(typed->text(), QStringLiteral("abc"));
    EXPECT_FALSE(typed->hasSelectedText());
}

} // namespace
} // namespace pax
