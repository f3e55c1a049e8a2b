#include "ui/main/windowMain.h"

#include "controls/systemFont.h"
#include "core/Clock.h"
#include "core/reportFailures.h"
#include "node/TQdestinationList.h"
#include "roster/rosterData.h"
#include "settings/TextAttributes.h"
#include "settings/widgets/textStyleWidgets.h"
#include "storage/preferences.h"
#include "ui/main/DestStatusStuff.h"
#include "ui/main/designedPlace.h"
#include "ui/main/lbKnownCell.h"
#include "ui/main/listCells.h"
#include "ui/main/rosterListController.h"
#include "ui/main/rosterRowDelegate.h"
#include "ui/main/statusArea.h"
#include "ui/main/statusButton.h"
#include "ui/main/windowMainContext.h"
#include "ui/main/windowMainState.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QStyle>
#include <QToolTip>
#include <QVBoxLayout>

namespace pax {

namespace {

const QString kToolsScanNetwork = QStringLiteral("ToolsScanNetwork");
const QString kToolsAdminister = QStringLiteral("ToolsAdminister");
const QString kToolsExport = QStringLiteral("ToolsExport");
constexpr int kSmallText = 10;           // pixels: the count line, the label, the list's first font
constexpr QSize kDesignedSize(450, 200); // the least: wider when the columns need it
// The widths that earlier versions stored before any user changed them: measured for another
// screen, they cut the values short, so a state holding them gets the measured widths instead.
const QString kEarlierFactoryWidths = QStringLiteral("55,70,*,120");

// What a column must show whole besides its heading: the longest of the default status choices,
// a typical full name, a late date and time (two-digit day, month and hour) in the user's short
// form, and a short note.
QString typicalValue(int column) {
    switch (column) {
    case windowMain::kColumnStatus:
        return QStringLiteral("Vacation");
    case windowMain::kColumnName:
        return QStringLiteral("Elizabeth Whitehouse");
    case windowMain::kColumnDate:
        return DestStatusStuff::momentText(
            QDateTime(QDate(2026, 12, 28), QTime(23, 58), Qt::LocalTime));
    default:
        return QStringLiteral("Back on Friday");
    }
}

bool isItem(const QString& itemName, const QString& item) {
    return itemName.compare(item, Qt::CaseInsensitive) == 0;
}

QLabel* smallLabel(const QString& text, const QString& name, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    label->setFont(systemFontAt(kSmallText));
    return label;
}

} // namespace

windowMain::windowMain(std::shared_ptr<preferences> winStates, TQdestinationList* directory,
                       std::shared_ptr<const screenSet> screens, QWidget* parent)
    : winStateWindow(std::move(screens), parent), m_winStates(winStates) {
    reportFailures(QStringLiteral("PXTWin:PXTWin"), [&] {
        setWindowTitle(QStringLiteral("Paxtell"));
        setMinimumSize(400, 80);
        setMaximumSize(32000, 32000);
        buildControls();
        setGeometry(designedPlace(this->screens(), QSize(designedWidth(), kDesignedSize.height())));
        setDirectory(directory);
        initializeWinState(std::move(winStates), stateName);
        const auto state = std::dynamic_pointer_cast<windowMainState>(myState());
        if (state && state->columnWidths == kEarlierFactoryWidths) {
            m_designedColumns = true;
        }
        if (m_designedColumns) {
            fitColumnsToFont();
        } else {
            keepHeadingsWhole();
        }
    });
}

// The controller goes before the list it writes to.
windowMain::~windowMain() {
    m_destsHandler.reset();
}

void windowMain::makeNewWindowState() {
    m_designedColumns = true;
    setMyState(std::make_shared<windowMainState>(static_cast<const mainStateWindow&>(*this)));
}

void windowMain::showEvent(QShowEvent* event) {
    winStateWindow::showEvent(event);
    if (!myState() || myState()->visible) {
        return;
    }
    myState()->visible = true;
    reportFailures(QStringLiteral("windowMain.rememberVisibility"),
                   [this] { m_winStates->save(); });
}

void windowMain::buildControls() {
    buildList();
    m_statusArea = new statusArea(this);
    m_statusArea->pressed = [this] {
        if (statusAreaPressed) {
            statusAreaPressed();
        }
    };
    m_statusArea->hide();

    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    m_layout->addWidget(m_users, 1);
    m_layout->addLayout(buildBottomLine());
}

void windowMain::buildList() {
    m_users = new lbKnownCell(this);
    m_users->setObjectName(QStringLiteral("users"));
    m_users->setColumnCount(4);
    m_users->setHorizontalHeaderLabels({QStringLiteral("Status"), QStringLiteral("Name"),
                                        QStringLiteral("Notes"), QStringLiteral("Date")});
    m_users->verticalHeader()->hide();
    m_users->setShowGrid(false);
    m_users->setSelectionMode(QAbstractItemView::SingleSelection);
    m_users->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_users->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_users->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_users->setDragEnabled(false);
    m_users->setFocusPolicy(Qt::StrongFocus);
    m_users->setAttribute(Qt::WA_MacShowFocusRect, false);
    m_users->setFrameShape(QFrame::NoFrame);
    m_users->setWordWrap(false);
    m_users->setFont(systemFontAt(kSmallText));
    m_users->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_users->verticalHeader()->setDefaultSectionSize(m_users->fontMetrics().height() + 6);

    m_delegate = new rosterRowDelegate(m_colours, kColumnStatus, kColumnName, m_users);
    m_delegate->setTextOffset(kColumnName, 3);
    m_delegate->setTextOffset(kColumnNotes, 3);
    m_users->setItemDelegate(m_delegate);

    QHeaderView& header = *m_users->horizontalHeader();
    header.setMinimumSectionSize(40);
    header.setSectionsClickable(true);
    header.setSortIndicatorShown(true);
    header.setSortIndicator(-1, Qt::AscendingOrder);
    m_usersLayout = std::make_unique<tableListLayout>(*m_users);
    m_usersLayout->setColumnWidths(QStringLiteral("0,0,*,0"));
    fitColumnsToFont();
    m_users->setSortingEnabled(true);
    // A column the user sizes keeps its width from then on; the Notes column only follows the
    // window.
    connect(&header, &QHeaderView::sectionResized, this, [this](int column) {
        if (!m_fittingColumns && column != kColumnNotes) {
            m_designedColumns = false;
        }
    });

    connect(m_users, &lbKnownCell::MouseOverCell, this,
            [this](int row, int column) { users_MouseOverCell(row, column); });
    connect(m_users, &QAbstractItemView::doubleClicked, this, [this] { users_DoubleClick(); });
    m_users->installEventFilter(this);
    m_users->viewport()->installEventFilter(this);
}

QLayout* windowMain::buildBottomLine() {
    m_statusButton = new statusButton(this);
    m_statusButton->setText(QStringLiteral("Status"));
    m_statusButton->setFocusPolicy(Qt::NoFocus);
    m_statusButton->setFont(systemFontAt(9));
    m_statusButton->setFixedHeight(15);
    m_statusButton->setMinimumWidth(75);
    m_statusButton->Action = [this] {
        if (statusChosen) {
            statusChosen(m_statusButton->MenuValue());
        }
    };
    m_scanning =
        smallLabel(QStringLiteral("Scanning Network..."), QStringLiteral("scanning"), this);
    m_statusText = smallLabel(QString(), QStringLiteral("status_txt"), this);
    m_statusText->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    auto* line = new QHBoxLayout;
    line->setContentsMargins(0, 0, 20, 0); // the corner keeps room for the resize grip
    line->setSpacing(0);
    line->addWidget(m_statusButton);
    line->addSpacing(17);
    line->addWidget(m_scanning);
    line->addStretch();
    line->addWidget(m_statusText);
    return line;
}

void windowMain::setDirectory(TQdestinationList* directory) {
    m_directory = directory;
    makeController();
}

void windowMain::setStatusChoices(const hash* statusList) {
    m_statusList = statusList;
    makeController();
}

// Made anew on each change of what it reads; the settings it was given carry over.
void windowMain::makeController() {
    const bool sortByLastName = m_destsHandler && m_destsHandler->sortByLastName;
    m_destsHandler.reset();
    if (!m_directory) {
        m_users->setRowCount(0);
        setStatusText(QString());
        return;
    }
    m_destsHandler = TQdestsListBoxHandler::make<rosterListController>(
        *m_users, *m_directory, m_statusList, false, sortByLastName);
    m_destsHandler->setUseStatusColoring(m_colours.useStatusColoring);
    m_destsHandler->setCountLine(this);
}

void windowMain::setContext(windowMainContext* context) {
    m_context = context;
    showOwnStatus();
}

void windowMain::setMenuBar(QMenuBar* menuBar) {
    QWidget* previous = m_layout->menuBar();
    if (previous && previous != menuBar) {
        previous->hide();
    }
    m_layout->setMenuBar(menuBar); // makes the bar a child of the window
    if (menuBar) {
        menuBar->show();
    }
}

void windowMain::setScanning(bool scanning) {
    m_scanning->setVisible(scanning);
}

bool windowMain::scanning() const {
    return !m_scanning->isHidden();
}

void windowMain::destinationStatusChanged(const QString& name, const QString& status) {
    if (m_destsHandler) {
        m_destsHandler->destinationStatusChanged(name, status);
    }
}

void windowMain::destinationStatusRefresh(TQdestinationList& list, const QString& name) {
    if (m_destsHandler) {
        m_destsHandler->destinationStatusRefresh(list, name);
    }
}

void windowMain::setStatusText(const QString& text) {
    m_statusText->setText(text);
}

void windowMain::statusSetMenusChecked() {
    showOwnStatus();
    if (m_context) {
        m_context->statusSetMenusChecked();
    }
}

void windowMain::showOwnStatus() {
    if (!m_context) {
        return;
    }
    const QString me = m_context->myname();
    const auto own = m_directory ? m_directory->destination(me) : nullptr;
    m_statusArea->showStatus(me, own ? own->getData(rosterKeys::status) : QString());
}

void windowMain::setWindowAdminState(bool open) {
    reportFailures(QStringLiteral("windowMain.setWindowAdminState"), [&] {
        if (open && !m_windowAdmin) {
            if (makeWindowAdmin) {
                m_windowAdmin = makeWindowAdmin();
            }
        } else if (open) {
            if (m_context) {
                m_context->showWindow(*m_windowAdmin);
            } else {
                m_windowAdmin->show();
            }
        } else if (m_windowAdmin && !m_closingAdmin) {
            // Its close calls back here: the flag and the cleared pointer make that call a no-op.
            m_closingAdmin = true;
            QPointer<QWidget> closing = m_windowAdmin;
            m_windowAdmin = nullptr;
            closing->close();
            m_closingAdmin = false;
        }
    });
}

void windowMain::cmdScanNetwork() {
    if (m_context) {
        m_context->scanNetwork();
    }
}

void windowMain::enableMenuItems(menuItemEnabler& items) {
    items.enableItem(kToolsAdminister);
    if (m_context && m_context->canScanNetwork()) {
        items.enableItem(kToolsScanNetwork);
    }
}

bool windowMain::menuItemAction(const QString& itemName) {
    if (isItem(itemName, kToolsScanNetwork)) {
        cmdScanNetwork();
    } else if (isItem(itemName, kToolsAdminister)) {
        setWindowAdminState(true);
    } else if (isItem(itemName, kToolsExport)) {
        doExport();
    } else {
        return false;
    }
    return true;
}

void windowMain::setUserListTextAttributes(std::shared_ptr<const TextAttributes> style) {
    if (style) {
        m_myUserListTextAttributes = std::move(style);
    }
    if (!m_myUserListTextAttributes) {
        return;
    }
    textStyleWidgets::setListBoxStyle(*m_myUserListTextAttributes, *m_users);
    // The rows follow the font: a taller one gets taller rows.
    m_users->verticalHeader()->setDefaultSectionSize(m_users->fontMetrics().height() + 6);
    if (m_designedColumns) {
        fitColumnsToFont();
    } else {
        keepHeadingsWhole();
    }
    m_users->viewport()->update();
}

int windowMain::cellWidth(int column, const QString& text) const {
    return m_delegate->cellWidth(m_users->font(), column, text);
}

// The heading as the header would draw it, sort mark included; the header's minimum is lifted
// while it measures, since it bounds what it answers. Called while the columns are being fitted.
int windowMain::headingWidth(int column) {
    QHeaderView& header = *m_users->horizontalHeader();
    const int minimum = header.minimumSectionSize();
    header.setMinimumSectionSize(1);
    const int width = header.sectionSizeHint(column);
    header.setMinimumSectionSize(minimum);
    return width;
}

// No column, the Notes column included, narrows past the widest heading.
void windowMain::keepHeadingsWhole() {
    const QScopedValueRollback<bool> fitting(m_fittingColumns, true);
    int widest = 0;
    for (int column = 0; column < m_users->columnCount(); ++column) {
        widest = std::max(widest, headingWidth(column));
    }
    QHeaderView& header = *m_users->horizontalHeader();
    header.setMinimumSectionSize(widest);
    for (int column = 0; column < m_users->columnCount(); ++column) {
        if (column != kColumnNotes && header.sectionSize(column) < widest) {
            header.resizeSection(column, widest);
        }
    }
}

// Each column as wide as its heading or a typical value, whichever is wider; the Notes column
// takes what the window has left. A window too narrow for them grows to show them all.
void windowMain::fitColumnsToFont() {
    keepHeadingsWhole();
    const QScopedValueRollback<bool> fitting(m_fittingColumns, true);
    QHeaderView& header = *m_users->horizontalHeader();
    for (const int column : {kColumnStatus, kColumnName, kColumnDate}) {
        header.resizeSection(
            column, std::max(headingWidth(column), cellWidth(column, typicalValue(column))));
    }
    if (myState() && width() < designedWidth()) {
        resize(designedWidth(), height());
    }
}

// The fixed columns, the Notes column at its typical width and the room of the scroll bar.
int windowMain::designedWidth() const {
    const QHeaderView& header = *m_users->horizontalHeader();
    // The header's minimum is the widest heading.
    int total =
        std::max(header.minimumSectionSize(), cellWidth(kColumnNotes, typicalValue(kColumnNotes)));
    for (const int column : {kColumnStatus, kColumnName, kColumnDate}) {
        total += header.sectionSize(column);
    }
    const int scrollBar = m_users->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr,
                                                        m_users->verticalScrollBar());
    return std::max(total + scrollBar + 2 * m_users->frameWidth(), kDesignedSize.width());
}

void windowMain::setOnLineUsersColor(const QColor& colour) {
    m_colours.onLine = colour;
    m_users->viewport()->update();
}

void windowMain::setOffLineUsersColor(const QColor& colour) {
    m_colours.offLine = colour;
    m_users->viewport()->update();
}

void windowMain::setUseStatusColoring(bool on) {
    m_colours.useStatusColoring = on;
    if (m_destsHandler) {
        m_destsHandler->setUseStatusColoring(on);
    }
    m_users->viewport()->update();
}

void windowMain::users_DoubleClick() {
    const QModelIndexList selected = m_users->selectionModel()->selectedRows();
    if (selected.isEmpty()) {
        return;
    }
    const QString name = listCells::text(*m_users, selected.first().row(), kColumnName);
    if (!name.isEmpty()) {
        showUpdateStatus(name);
    }
}

void windowMain::users_MouseOverCell(int row, int column) {
    if (row == m_curMouseRow && column == m_curMouseCol) {
        return;
    }
    m_curMouseRow = row;
    m_curMouseCol = column;
    const bool notes = row >= 0 && row < m_users->rowCount() && column == kColumnNotes;
    m_helpTag = notes ? listCells::text(*m_users, row, column) : QString();
    // Notes are a peer's text: Qt would read one that looks like HTML as rich text.
    m_users->setToolTip(m_helpTag.isEmpty() ? QString() : Qt::convertFromPlainText(m_helpTag));
}

void windowMain::users_MouseExit() {
    m_helpTag.clear();
    m_users->setToolTip(QString());
}

bool windowMain::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_users && event->type() == QEvent::Leave) {
        users_MouseExit();
    } else if (watched == m_users->viewport() && event->type() == QEvent::ToolTip) {
        // The help tag is the list's, whatever the cell: the cells hold no tooltips of their own.
        const auto* help = static_cast<QHelpEvent*>(event);
        if (m_users->toolTip().isEmpty()) {
            QToolTip::hideText();
        } else {
            QToolTip::showText(help->globalPos(), m_users->toolTip(), m_users);
        }
        return true;
    }
    return winStateWindow::eventFilter(watched, event);
}

void windowMain::keyPressEvent(QKeyEvent* event) {
    hideOnCommandH(*event);
    winStateWindow::keyPressEvent(event);
}

// Keys the focused control leaves unhandled come here (the list passes on keys with Ctrl). The
// key goes on as unhandled, with or without Shift.
void windowMain::hideOnCommandH(const QKeyEvent& key) {
    if (key.key() == Qt::Key_H && (key.modifiers() & Qt::ControlModifier)) {
        hideApplication();
    }
}

bool windowMain::quitting() const {
    return (m_context && m_context->quitting()) || (qApp && qApp->isSavingSession());
}

void windowMain::hideApplication() {
    if (m_context) {
        m_context->hideApplication();
    } else {
        hide();
    }
}

void windowMain::recordListLayout() {
    if (const auto state = std::dynamic_pointer_cast<windowMainState>(myState())) {
        state->setLayoutFromWindow(*this);
    }
}

// The close box hides the program and keeps the window; only quitting closes it, and then the
// window's state is recorded (not saved: the program saves the states once, earlier in its quit).
void windowMain::closeEvent(QCloseEvent* event) {
    if (!quitting()) {
        event->ignore();
        hideApplication();
        return;
    }
    if (myState()) {
        myState()->setStateFromWindow(static_cast<const mainStateWindow&>(*this));
    }
    winStateWindow::closeEvent(event);
}

} // namespace pax
