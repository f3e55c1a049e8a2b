/*
 * Drives the Qt menu backend through HCMenu with real popups and key presses. Open returns only
 * after the popup has closed, so each test first queues a callback that waits for the popup,
 * inspects it and presses keys, and then calls Open. A choice returns the menu, while Escape
 * returns null.
 */
#include "controls/HCMenu.h"
#include "controls/MenuBackend.h"

#include <QApplication>
#include <QMenu>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace pax {
namespace {

// Runs answer on the shown menu as soon as it is up; a menu that never shows fails the test.
void whenShown(std::function<void(QMenu&)> answer, int triesLeft = 200) {
    // Polls every 10 ms with up to 200 further tries, about two seconds in all. The lambda is
    // mutable because answer is moved on into the next try.
    QTimer::singleShot(10, [answer = std::move(answer), triesLeft]() mutable {
        if (auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            answer(*popup);
        } else if (triesLeft > 0) {
            whenShown(std::move(answer), triesLeft - 1);
        } else {
            ADD_FAILURE() << "the menu was never shown";
        }
    });
}

TEST(qtMenuBackend, KeysChooseAnActionOfTheShownMenuAndEscapeDismissesIt) {
    auto menu = std::make_shared<HCMenu>(qtMenuBackend());
    // "-" has to become a separator, and the ampersand has to come out doubled because Qt reads a
    // single one as a mnemonic mark.
    for (const char* text : {"one", "Tom & Jerry", "-"}) {
        menu->Items << std::make_shared<ConItem>(QString::fromUtf8(text));
    }
    auto submenu = std::make_shared<HCMenu>(qtMenuBackend());
    submenu->Items << std::make_shared<ConItem>(QStringLiteral("deep"));
    auto more = std::make_shared<ConItem>(QStringLiteral("more"));
    more->Hierarchical = true;
    more->HierMenu = submenu;
    menu->Items << more;

    QStringList shown;
    QString active;
    QString deep;
    whenShown([&](QMenu& popup) {
        for (QAction* action : popup.actions()) {
            shown << (action->isSeparator() ? QStringLiteral("-") : action->text());
        }
        // Index 3 is the hierarchical item, after the two texts and the separator.
        if (QMenu* linked = popup.actions().at(3)->menu()) {
            deep = linked->actions().value(0)->text();
        }
        // The test does not assume which entry Down lands on; it notes the active text and later
        // compares it with the item at SelectedItem, with && turned back into &.
        QTest::keyClick(&popup, Qt::Key_Down);
        active = popup.activeAction() ? popup.activeAction()->text() : QString();
        QTest::keyClick(&popup, Qt::Key_Return);
    });
    HCMenu* chosen = menu->Open(100, 100);

    EXPECT_EQ(shown, QStringList({"one", "Tom && Jerry", "-", "more"}));
    EXPECT_EQ(deep, "deep");
    ASSERT_EQ(chosen, menu.get());
    ASSERT_FALSE(active.isEmpty());
    EXPECT_EQ(menu->Items.at(menu->SelectedItem)->Text, QString(active).replace("&&", "&"));
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);

    // Dismissing must leave the earlier choice in SelectedItem.
    const qint32 before = menu->SelectedItem;
    whenShown([](QMenu& popup) { QTest::keyClick(&popup, Qt::Key_Escape); });
    EXPECT_EQ(menu->Open(100, 100), nullptr);
    EXPECT_EQ(menu->SelectedItem, before);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST(qtMenuBackend, TheContextualFormEndsWithTheHelpItem) {
    auto menu = std::make_shared<HCMenu>(qtMenuBackend());
    menu->Items << std::make_shared<ConItem>(QStringLiteral("Cut"));
    menu->UseHelp = true;
    menu->HelpString = QStringLiteral("Help & more");

    QStringList shown;
    whenShown([&](QMenu& popup) {
        for (QAction* action : popup.actions()) {
            shown << (action->isSeparator() ? QStringLiteral("-") : action->text());
        }
        popup.setActiveAction(popup.actions().last());
        QTest::keyClick(&popup, Qt::Key_Return);
    });
    EXPECT_EQ(menu->Open(50, 50), menu.get());
    EXPECT_EQ(menu->SelectedItem, -1);
    EXPECT_EQ(shown, QStringList({"Cut", "-", "Help && more"}));

    whenShown([](QMenu& popup) { QTest::keyClick(&popup, Qt::Key_Escape); });
    // SelectedItem is -1 for the help item too, which is not one of Items, so only the null result
    // marks a dismissal.
    EXPECT_EQ(menu->Open(50, 50), nullptr);
    EXPECT_EQ(menu->SelectedItem, -1);
}

} // namespace
} // namespace pax
