#include "ui/main/windowMain.h"

#include "core/reportFailures.h"

#include "node/TQdestinationList.h"
#include "roster/rosterData.h"
#include "storage/preferences.h"
#include "ui/main/designedPlace.h"
#include "ui/main/statusArea.h"
#include "ui/main/statusButton.h"
#include "ui/main/windowMainContext.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenuBar>
#include <QScrollBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace pax {

namespace {

const QString kAvailable = QStringLiteral("available");
const QString kUnavailable = QStringLiteral("unavailable");
constexpr int kNameColumn = 0;
constexpr int kAvailabilityColumn = 1;

} // namespace

windowMain::windowMain(std::shared_ptr<preferences> winStates, TQdestinationList* directory,
                       std::shared_ptr<const screenSet> screens, QWidget* parent)
    : winStateWindow(std::move(screens), parent), m_winStates(winStates) {
    setWindowTitle(QStringLiteral("Paxtell"));
    setMinimumSize(400, 80);
    buildControls();
    setGeometry(designedPlace(this->screens(), QSize(450, 200)));
    setDirectory(directory);
    initializeWinState(std::move(winStates), stateName);
}

windowMain::~windowMain() = default;

void windowMain::showEvent(QShowEvent* event) {
    winStateWindow::showEvent(event);
    rememberVisibility(true);
}

void windowMain::closeEvent(QCloseEvent* event) {
    winStateWindow::closeEvent(event);
    rememberVisibility(false);
}

void windowMain::rememberVisibility(bool visible) {
    if (!myState() || myState()->visible == visible) {
        return;
    }
    myState()->visible = visible;
    reportFailures(QStringLiteral("windowMain.rememberVisibility"),
                   [this] { m_winStates->save(); });
}

void windowMain::buildControls() {
    m_users = new QTreeWidget(this);
    m_users->setObjectName(QStringLiteral("users"));
    m_users->setColumnCount(2);
    m_users->setHeaderLabels({QStringLiteral("Name"), QStringLiteral("Availability")});
    m_users->setRootIsDecorated(false);
    m_users->setUniformRowHeights(true);
    m_users->setSelectionMode(QAbstractItemView::SingleSelection);
    m_users->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_users->setFrameShape(QFrame::NoFrame);
    m_users->header()->setStretchLastSection(false);
    m_users->header()->setSectionResizeMode(kNameColumn, QHeaderView::Stretch);
    m_users->header()->setSectionResizeMode(kAvailabilityColumn, QHeaderView::ResizeToContents);

    m_scanning = new QLabel(QStringLiteral("Scanning Network..."), this);
    m_scanning->setObjectName(QStringLiteral("scanning"));
    // The line under the list keeps its height while the label is hidden, so the list does not
    // jump at every scan.
    QSizePolicy policy = m_scanning->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    m_scanning->setSizePolicy(policy);
    m_scanning->hide();

    m_statusButton = new statusButton(this);
    m_statusButton->Action = [this] {
        if (statusChosen) {
            statusChosen(m_statusButton->MenuValue());
        }
    };
    m_statusArea = new statusArea(this);
    m_statusArea->pressed = [this] {
        if (statusAreaPressed) {
            statusAreaPressed();
        }
    };

    auto* statusLine = new QHBoxLayout;
    statusLine->setContentsMargins(6, 4, 6, 4);
    statusLine->addWidget(m_statusButton);
    statusLine->addWidget(m_statusArea, 1);

    auto* bottomLine = new QHBoxLayout;
    bottomLine->setContentsMargins(6, 2, 6, 2);
    bottomLine->addWidget(m_scanning);
    bottomLine->addStretch();

    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    m_layout->addLayout(statusLine);
    m_layout->addWidget(m_users, 1);
    m_layout->addLayout(bottomLine);
}

void windowMain::setDirectory(TQdestinationList* directory) {
    m_registration.reset();
    m_directory = directory;
    if (m_directory) {
        m_registration = m_directory->registerDestinationStatusClientScoped(this);
    }
    refill();
}

void windowMain::setContext(windowMainContext* context) {
    m_context = context;
    showOwnStatus();
}

void windowMain::setWindowAdminState(bool open) {
    if (open && !m_windowAdmin && makeWindowAdmin) {
        m_windowAdmin = makeWindowAdmin();
    } else if (open && m_windowAdmin) {
        m_windowAdmin->show();
        m_windowAdmin->raise();
        m_windowAdmin->activateWindow();
    } else if (!open && m_windowAdmin) {
        // Cleared first: the window's own close calls back here.
        QWidget* closing = m_windowAdmin;
        m_windowAdmin = nullptr;
        closing->close();
    }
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
    if (QTreeWidgetItem* row = rowOf(name)) {
        showAvailability(*row, status == QStringLiteral("1"));
    }
}

void windowMain::destinationStatusRefresh(TQdestinationList&, const QString&) {
    refill();
}

// Rebuilt whole: the directory says only that something changed. The selected user and the
// scroll position stay where they were.
void windowMain::refill() {
    const QTreeWidgetItem* current = m_users->currentItem();
    const QString selectedName = current ? current->text(kNameColumn) : QString();
    const int scrolledTo = m_users->verticalScrollBar()->value();
    m_users->clear();
    if (m_directory) {
        QStringList names;
        m_directory->getSortedDestinationList(names, false, false);
        for (const QString& name : names) {
            const auto destination = m_directory->destination(name);
            addRow(name, destination && destination->isAvailable());
        }
    }
    if (QTreeWidgetItem* row = selectedName.isEmpty() ? nullptr : rowOf(selectedName)) {
        m_users->setCurrentItem(row);
    }
    m_users->verticalScrollBar()->setValue(scrolledTo);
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

void windowMain::addRow(const QString& name, bool available) {
    showAvailability(*new QTreeWidgetItem(m_users, {name}), available);
}

// Unavailable users are greyed, so the available ones stand out at a glance; the grey lies
// between the text and its background, so it stays readable in light and dark themes alike.
void windowMain::showAvailability(QTreeWidgetItem& row, bool available) const {
    row.setText(kAvailabilityColumn, available ? kAvailable : kUnavailable);
    const QColor text = m_users->palette().color(QPalette::Text);
    const QColor base = m_users->palette().color(QPalette::Base);
    const auto between = [](int a, int b) { return (a * 55 + b * 45) / 100; };
    const QColor colour =
        available ? text
                  : QColor(between(text.red(), base.red()), between(text.green(), base.green()),
                           between(text.blue(), base.blue()));
    row.setForeground(kNameColumn, colour);
    row.setForeground(kAvailabilityColumn, colour);
}

// Names are compared as the directory compares them, without letter case.
QTreeWidgetItem* windowMain::rowOf(const QString& name) const {
    for (int i = 0; i < m_users->topLevelItemCount(); ++i) {
        QTreeWidgetItem* row = m_users->topLevelItem(i);
        if (row->text(kNameColumn).compare(name, Qt::CaseInsensitive) == 0) {
            return row;
        }
    }
    return nullptr;
}

} // namespace pax
