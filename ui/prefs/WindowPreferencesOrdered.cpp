/*
 * Edits an ordered settings list through table rows that serve as the working copy. setup fills
 * them from the stored preferences or from the factory defaults, and Up, Down and Delete then
 * change the table widget alone. OK passes the finished rows to loadFromListBox, while Cancel or
 * another way of closing leaves them unsaved. The handler supplies what differs between lists:
 * title, cells, painting, and the New and Edit actions. m_ended tells closeEvent whether a button
 * has already taken charge of informing the handler.
 */
#include "ui/prefs/WindowPreferencesOrdered.h"

#include "controls/beeper.h"
#include "controls/windowKeys.h"
#include "core/aHash.h"
#include "core/list.h"
#include "core/reportFailures.h"
#include "storage/PreferencesStuff.h"
#include "storage/preferencesOrdered.h"
#include "ui/prefs/orderedListTable.h"

#include <QCloseEvent>
#include <QHeaderView>

namespace pax {

namespace {

constexpr int kMargin = 20;
constexpr int kGap = 12;
constexpr QSize kWide(69, 20);
constexpr QSize kNarrow(55, 20);

} // namespace

WindowPreferencesOrdered::WindowPreferencesOrdered(
    std::unique_ptr<preferencesOrderedHandler> handler, bool preventDeleteAll, bool columnSortable,
    std::shared_ptr<preferences> winStates, std::shared_ptr<const screenSet> screens)
    : winStateWindow(std::move(screens)), m_handler(std::move(handler)),
      m_preventDeleteAll(preventDeleteAll), m_columnSortable(columnSortable) {
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowMinimizeButtonHint);
    QFont font = this->font();
    font.setPointSize(12);
    setFont(font);
    // The least width still keeps the top row apart: at 405, Delete ends at 20 + 2 * 81 + 69 = 251
    // and Up starts at 405 - 20 - 55 - 12 - 55 = 263, leaving the usual gap of 12. Wider buttons
    // or margins need a larger minimum.
    setMinimumSize(405, 200);
    setMaximumSize(1000, 32000);
    // Qt holds back the resize event of a hidden widget until it is shown, so placeControls does
    // not run here, where the button pointers are not yet set.
    resize(462, 255);
    // Must precede Event_Open, which fills m_list and enables the buttons made here.
    buildControls();
    Event_Open();
    initializeWinState(std::move(winStates), m_handler->winStateKey());
    show();
}

WindowPreferencesOrdered::~WindowPreferencesOrdered() = default;

void WindowPreferencesOrdered::buildControls() {
    m_list = new orderedListTable(this);
    m_list->sortable = [this] { return m_columnSortable; };
    m_list->cellTextPaint = [this](QPainter& painter, qsizetype row, int column) {
        return m_handler->cellTextPaint(painter, *m_list, row, column);
    };
    auto button = [this](const QString& caption) { return new QPushButton(caption, this); };
    OK_but = button(QStringLiteral("OK"));
    Cancel_but = button(QStringLiteral("Cancel"));
    New_but = button(QStringLiteral("New"));
    Delete_but = button(QStringLiteral("Delete"));
    Edit_but = button(QStringLiteral("Edit"));
    up_but = button(QStringLiteral("Up"));
    down_but = button(QStringLiteral("Down"));
    factory_but = button(QStringLiteral("Factory Defaults"));
    OK_but->setDefault(true);
    pressButtonsOnKeys(*this, OK_but, Cancel_but);
    connect(m_list, &QTableWidget::itemSelectionChanged, this, [this] { buttonEnabled(); });
    connect(m_list, &QTableWidget::cellDoubleClicked, this, [this] { edit(); });
    // No failure may cross the event loop: each button's action reports under its own name.
    auto action = [this](QPushButton* button, const QString& location, auto body) {
        // location and body are captured by value because the connection outlives this call and
        // its locals.
        connect(button, &QPushButton::clicked, this,
                [location, body] { reportFailures(location, body); });
    };
    action(OK_but, QStringLiteral("OK_but_Action"), [this] { OK_but_Action(); });
    action(Cancel_but, QStringLiteral("Cancel_but_Action"), [this] { Cancel_but_Action(); });
    action(New_but, QStringLiteral("New_but_Action"),
           [this] { m_handler->newItem(*m_list, *this); });
    action(Delete_but, QStringLiteral("Delete_but_Action"), [this] { Delete_but_Action(); });
    action(Edit_but, QStringLiteral("Edit_but_Action"), [this] { edit(); });
    action(up_but, QStringLiteral("up_but_Action"), [this] { up_but_Action(); });
    action(down_but, QStringLiteral("down_but_Action"), [this] { down_but_Action(); });
    action(factory_but, QStringLiteral("factory_but_Action"), [this] { factory_but_Action(); });
    placeControls();
}

void WindowPreferencesOrdered::Event_Open() {
    setWindowTitle(m_handler->title());
    setup(m_handler->thePrefs());
    buttonEnabled();
}

void WindowPreferencesOrdered::setup(const hash& table) {
    m_list->setRowCount(0);
    const std::shared_ptr<list> order = PreferencesStuff::prefrencesGetOrder(table);
    // Runs on each refill, so again after Factory Defaults, and also when the table holds no
    // order. A handler's init must therefore bear repetition.
    m_handler->init(*this);
    if (!order) {
        return;
    }
    for (const QString& name : order->toTextList()) {
        const qsizetype row = m_list->addRow(name);
        m_handler->setCell(table, *m_list, row, name);
    }
}

// A negative row means no selection. With three rows, row 0 gives Down but not Up, and row 2 gives
// Up but not Down, since 2 < 3 - 1 fails. Under m_preventDeleteAll a single row turns Delete off.
void WindowPreferencesOrdered::buttonEnabled() {
    reportFailures(QStringLiteral("buttonEnabled"), [&] {
        const qsizetype row = m_list->selectedRow();
        const qsizetype n = m_list->rowCount();
        Edit_but->setEnabled(row >= 0);
        Delete_but->setEnabled(row >= 0 && (!m_preventDeleteAll || n >= 2));
        up_but->setEnabled(row > 0);
        down_but->setEnabled(row >= 0 && row < n - 1);
    });
}

void WindowPreferencesOrdered::edit() {
    reportFailures(QStringLiteral("edit"), [&] {
        if (m_list->selectedRow() >= 0) {
            m_handler->edit(*m_list, *this);
        }
    });
}

// Texts move in each column, but the tag only in column 0, so a handler's per-row data must hang
// there to travel with its row.
void WindowPreferencesOrdered::swapCell(qsizetype a, qsizetype b) {
    reportFailures(QStringLiteral("swapCell"), [&] {
        for (int column = 0; column < m_list->columnCount(); ++column) {
            const QString text = m_list->cellText(a, column);
            m_list->setCellText(a, column, m_list->cellText(b, column));
            m_list->setCellText(b, column, text);
        }
        const Variant tag = m_list->cellTag(a, 0);
        m_list->setCellTag(a, 0, m_list->cellTag(b, 0));
        m_list->setCellTag(b, 0, tag);
        // The selection follows the moved entry, so repeated presses of Up carry the same one
        // onward; the selection change also refreshes the buttons through buttonEnabled.
        m_list->selectRow(b);
    });
}

// The row being edited is compared too: keeping an entry's own name, or changing just its case,
// gives true. An empty list gives false.
bool WindowPreferencesOrdered::nameExists(const QString& name) const {
    for (qsizetype row = 0; row < m_list->rowCount(); ++row) {
        if (m_list->cellText(row, 0).compare(name, Qt::CaseInsensitive) == 0) {
            return true;
        }
    }
    return false;
}

void WindowPreferencesOrdered::Delete_but_Action() {
    // Repeats the row-count test of buttonEnabled, so the last row stays even if the action runs
    // while the button's state is out of date. It comes before the selection test and thus beeps
    // without a selection too.
    if (m_preventDeleteAll && m_list->rowCount() == 1) {
        (m_beeper ? *m_beeper : applicationBeeper()).beep();
        return;
    }
    const qsizetype row = m_list->selectedRow();
    if (row >= 0) {
        m_list->removeRow(int(row));
        // Delete and Down depend on the row count as well as on the selection, so they are
        // recomputed after the removal.
        buttonEnabled();
    }
}

void WindowPreferencesOrdered::up_but_Action() {
    const qsizetype row = m_list->selectedRow();
    if (row > 0) {
        // Row 2 goes to swapCell(2, 1), which leaves row 1 selected; row 0 has nowhere to go.
        swapCell(row, row - 1);
    }
}

void WindowPreferencesOrdered::down_but_Action() {
    const qsizetype row = m_list->selectedRow();
    if (row >= 0 && row < m_list->rowCount() - 1) {
        swapCell(row, row + 1);
    }
}

// Replaces the rows only. The stored list stays as it was until OK, so Cancel still discards the
// defaults.
void WindowPreferencesOrdered::factory_but_Action() {
    aHash defaults;
    m_handler->thePrefs().getDefaults(defaults);
    setup(defaults);
    buttonEnabled();
}

void WindowPreferencesOrdered::OK_but_Action() {
    // Saving comes first: if it throws, end() is not reached and the window stays open with the
    // edited rows.
    m_handler->thePrefs().loadFromListBox(*m_list);
    end();
    // m_handler is still alive after end(), because WA_DeleteOnClose defers the deletion to the
    // event loop.
    m_handler->finished();
}

void WindowPreferencesOrdered::Cancel_but_Action() {
    end();
    m_handler->cancelled();
}

void WindowPreferencesOrdered::end() {
    // Set before close(), which calls closeEvent at once; otherwise OK would report cancelled()
    // and then finished().
    m_ended = true;
    close();
}

// A close by any other way (the File menu's Close, the window system) is a Cancel, so that the
// owner never keeps a window that is gone.
void WindowPreferencesOrdered::closeEvent(QCloseEvent* event) {
    winStateWindow::closeEvent(event);
    if (!m_ended) {
        m_ended = true;
        reportFailures(QStringLiteral("Cancel_but_Action"), [this] { m_handler->cancelled(); });
    }
}

void WindowPreferencesOrdered::setColumnWidths(const QString& widths) {
    // Kept as text because the widths are worked out anew whenever the window is resized.
    m_columnWidths = widths;
    applyColumnWidths();
}

// Hands out the viewport's width from left to right. With 420 pixels, "120,*" gives 120 and 300;
// with 400, "25%,*" gives 100 and 300. Text that is neither a number nor a percentage takes the
// rest, like "*".
void WindowPreferencesOrdered::applyColumnWidths() {
    const QStringList parts = m_columnWidths.split(u',');
    const int total = m_list->viewport()->width();
    int used = 0;
    for (int column = 0; column < m_list->columnCount(); ++column) {
        const QString part = parts.value(column).trimmed();
        int width = total - used; // "*" or missing: the rest
        if (part.endsWith(u'%')) {
            width = total * part.chopped(1).toInt() / 100;
        } else if (bool number = false; part.toInt(&number), number) {
            width = part.toInt();
        }
        // No column gets more than is left, nor less than zero: "600,*" in 400 pixels gives 400
        // and 0, and the 0 hides the second column until a later pass finds room for it.
        width = std::max(0, std::min(width, total - used));
        m_list->setColumnHidden(column, width == 0);
        m_list->setColumnWidth(column, width);
        used += width;
    }
    m_list->horizontalHeader()->setStretchLastSection(!m_list->isColumnHidden(1));
}

void WindowPreferencesOrdered::resizeEvent(QResizeEvent* event) {
    winStateWindow::resizeEvent(event);
    placeControls();
}

// Measures from the window's edges. At 462 by 255, bottom is 255 - 20 - 20 = 215, the list is 422
// wide and 215 - 12 - 46 = 157 high, Down starts at 387 and Up at 320.
void WindowPreferencesOrdered::placeControls() {
    const int w = width();
    const int h = height();
    const int bottom = h - kMargin - kWide.height();
    Edit_but->setGeometry(QRect(QPoint(kMargin, 14), kWide));
    New_but->setGeometry(QRect(QPoint(kMargin + kWide.width() + kGap, 14), kWide));
    Delete_but->setGeometry(QRect(QPoint(kMargin + 2 * (kWide.width() + kGap), 14), kWide));
    down_but->setGeometry(QRect(QPoint(w - kMargin - kNarrow.width(), 14), kNarrow));
    up_but->setGeometry(QRect(QPoint(down_but->x() - kGap - kNarrow.width(), 14), kNarrow));
    m_list->setGeometry(kMargin, 46, w - 2 * kMargin, bottom - kGap - 46);
    factory_but->setGeometry(kMargin, bottom, 150, kWide.height());
    OK_but->setGeometry(QRect(QPoint(w - kMargin - kWide.width(), bottom), kWide));
    Cancel_but->setGeometry(QRect(QPoint(OK_but->x() - kGap - kWide.width(), bottom), kWide));
    // Comes last because percentages and "*" depend on the list width just set.
    applyColumnWidths();
}

} // namespace pax
