/*
 * Checks the select-all command of list and text controls, and the filling of a font popup. A
 * control reports the commands it enables through a menuItemEnabler and receives a command by name
 * through menuItemAction, which returns false wherever it is checked here, even after acting.
 * ListBoxSelectAllable selects its rows itself, while destsListBox emits a signal and leaves its
 * selection alone.
 */
#include "controls/EditFieldSelectAllable.h"
#include "controls/ListBoxSelectAllable.h"
#include "controls/destsListBox.h"
#include "controls/fontUtilities.h"

#include <QComboBox>
#include <QFontDatabase>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <algorithm>

namespace pax {
namespace {

class RecordingEnabler : public menuItemEnabler {
public:
    void enableItem(const QString& itemName) override { enabled << itemName; }
    QStringList enabled;
};

QStringList enabledBy(menuCommandTarget& control) {
    RecordingEnabler items;
    control.enableMenuItems(items);
    return items.enabled;
}

// Column and row counts are set before the items because setItem needs an existing cell. The table
// takes ownership of the items, so nothing deletes them here.
void fill(QTableWidget& list, int rows, QAbstractItemView::SelectionMode mode) {
    list.setSelectionBehavior(QAbstractItemView::SelectRows);
    list.setSelectionMode(mode);
    list.setColumnCount(2);
    list.setRowCount(rows);
    for (int row = 0; row < rows; ++row) {
        list.setItem(row, 0, new QTableWidgetItem(QStringLiteral("user %1").arg(row)));
        list.setItem(row, 1, new QTableWidgetItem(QStringLiteral("In")));
    }
}

QList<int> selectedRows(const QTableWidget& list) {
    QList<int> rows;
    for (const QModelIndex& index : list.selectionModel()->selectedRows()) {
        rows << index.row();
    }
    // Sorted so that the result does not depend on the order in which rows were selected.
    std::sort(rows.begin(), rows.end());
    return rows;
}

TEST(ListBoxSelectAllable, SelectAllIsEnabledOnlyWithRowsAndWhenNotIgnored) {
    ListBoxSelectAllable list;
    destsListBox users;
    for (ListBoxSelectAllable* box : std::initializer_list<ListBoxSelectAllable*>{&list, &users}) {
        EXPECT_TRUE(enabledBy(*box).isEmpty());
        // One row is enough to enable the command, and single-selection mode does not turn it off.
        fill(*box, 1, QAbstractItemView::SingleSelection);
        EXPECT_EQ(enabledBy(*box), QStringList{"EditSelectAll"});
        box->ignoreSelectAll = true;
        EXPECT_TRUE(enabledBy(*box).isEmpty());
    }
}

TEST(ListBoxSelectAllable, SelectAllAddsEveryRowAndIsNotConsumed) {
    ListBoxSelectAllable list;
    fill(list, 3, QAbstractItemView::ExtendedSelection);
    list.selectRow(1);
    EXPECT_FALSE(list.menuItemAction(QStringLiteral("EditSelectAll")));
    EXPECT_EQ(selectedRows(list), QList<int>({0, 1, 2}));
    EXPECT_FALSE(list.menuItemAction(QStringLiteral("EditCopy")));

    // Selecting each row in turn leaves a single-selection list on its last row.
    ListBoxSelectAllable single;
    fill(single, 3, QAbstractItemView::SingleSelection);
    single.selectRow(0);
    single.menuItemAction(QStringLiteral("EditSelectAll"));
    EXPECT_EQ(selectedRows(single), QList<int>({2}));
}

TEST(destsListBox, SelectAllRaisesItsEventAndLeavesTheSelection) {
    destsListBox users;
    // This mode would allow all three rows to be selected, so a selection that still holds only
    // row 2 shows that the list did not touch it.
    fill(users, 3, QAbstractItemView::MultiSelection);
    users.selectRow(2);
    QSignalSpy selectAll(&users, &destsListBox::doSelectAll);
    EXPECT_FALSE(users.menuItemAction(QStringLiteral("EditSelectAll")));
    EXPECT_EQ(selectAll.count(), 1);
    EXPECT_EQ(selectedRows(users), QList<int>({2}));

    QSignalSpy status(&users, &destsListBox::statusChange);
    QSignalSpy click(&users, &destsListBox::verifiedSingleClick);
    users.doStatusChange();
    users.doSingleClick(1);
    EXPECT_EQ(status.count(), 1);
    ASSERT_EQ(click.count(), 1);
    EXPECT_EQ(click.front().front().toInt(), 1);
}

TEST(EditFieldSelectAllable, SelectAllIsAlwaysEnabledAndSelectsTheWholeText) {
    EditFieldSelectAllable field;
    field.setReadOnly(true);
    EXPECT_EQ(enabledBy(field), QStringList{"EditSelectAll"});
    field.menuItemAction(QStringLiteral("EditSelectAll"));
    // An empty field accepts the command and ends with an empty selection, from 0 to 0.
    EXPECT_EQ(field.textCursor().selectionStart(), 0);
    EXPECT_EQ(field.textCursor().selectionEnd(), 0);

    // Read-only stops the user's edits, not setPlainText. The line break counts as one character
    // both in cursor positions and in the plain text, so the selection's end equals the size.
    field.setPlainText(QStringLiteral("back at three\nsee you"));
    EXPECT_FALSE(field.menuItemAction(QStringLiteral("EditSelectAll")));
    EXPECT_EQ(field.textCursor().selectionStart(), 0);
    EXPECT_EQ(field.textCursor().selectionEnd(), field.toPlainText().size());
}

TEST(fontUtilities, TheLastMatchIgnoringCaseIsSelectedAndNoMatchSelectsNothing) {
    const QStringList families = {"Sans", "Mono", "sans", "Serif"};
    // selected is a row of the popup, not an index into families: "serif" is at 3 in families, and
    // the one row already there moves it to 4. "SANS" matches rows 0 and 2, and the later one
    // wins. Without a match an empty popup must end at -1, although Qt makes the first item added
    // to an empty combo box current; with "Default" already there, row 0 stays current.
    struct {
        QString name;
        QStringList before;
        int selected;
    } const cases[] = {
        {"SANS", {}, 2},
        {"mono", {}, 1},
        {"Courier", {}, -1},
        {"", {}, -1},
        // Rows already there stay, and the match is the font's own row.
        {"serif", {"Default"}, 4},
        {"Courier", {"Default"}, 0},
    };
    for (const auto& c : cases) {
        QComboBox popup;
        popup.addItems(c.before);
        fontUtilities::fillFontMenu(&popup, c.name, families);
        EXPECT_EQ(popup.count(), c.before.size() + families.size()) << c.name.toStdString();
        EXPECT_EQ(popup.currentIndex(), c.selected) << c.name.toStdString();
    }
}

TEST(fontUtilities, TheMachinesFontsAreListedAndOneIsFoundInAnotherCase) {
    const QStringList installed = QFontDatabase::families();
    if (installed.isEmpty()) {
        GTEST_SKIP() << "no fonts installed";
    }
    QComboBox popup;
    fontUtilities::fontUtilsFillFontMenu(&popup, installed.front().toUpper());
    ASSERT_EQ(popup.count(), installed.size());
    // Compares the text and not the row, since a later family that differs only in case would be
    // the one selected.
    EXPECT_EQ(popup.currentText().compare(installed.front(), Qt::CaseInsensitive), 0);
}

} // namespace
} // namespace pax
