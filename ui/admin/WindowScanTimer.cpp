/*
 * Shows the scheduled scan's switch, length and unit, and passes changes on as a hash of network
 * settings. Event_Open fills the controls from the context without enabling Begin; edits after
 * that run setButtonEnabled. Unchecking the box is applied at once, whereas a new interval waits
 * for Begin. At most one window made by shared is held at a time, through a QPointer that becomes
 * null when the window is deleted.
 */
#include "ui/admin/WindowScanTimer.h"

#include "controls/systemFont.h"
#include "core/Variant.h"
#include "core/aHash.h"
#include "ui/admin/windowScanTimerContext.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGuiApplication>
#include <QPointer>
#include <QPushButton>
#include <QScreen>

#include <algorithm>
#include <iterator>

namespace pax {

namespace {

QPointer<WindowScanTimer>& sharedWindow() {
    static QPointer<WindowScanTimer> window;
    return window;
}

// Exclusive upper bounds of the length, by unit index.
constexpr double kUnitBounds[] = {60, 24, 28};

} // namespace

WindowScanTimer::WindowScanTimer(windowScanTimerContext& context, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint),
      m_context(context) {
    setWindowTitle(QStringLiteral("Scan Timer"));
    setFixedSize(kWidth, kHeight);
    setFont(systemFontAt(12));
    buildControls();
    placeControls();
    // The field is initialised before Event_Open writes the stored length into it.
    timeLength_txt_Open();
    Event_Open();
}

WindowScanTimer& WindowScanTimer::shared(windowScanTimerContext& context) {
    QPointer<WindowScanTimer>& existing = sharedWindow();
    if (existing.isNull()) {
        existing = new WindowScanTimer(context);
        // Deleting the window on close is what empties the shared pointer, so the next call builds
        // a new window and reads the timer's values afresh.
        existing->setAttribute(Qt::WA_DeleteOnClose);
        if (const QScreen* screen = QGuiApplication::primaryScreen()) {
            QRect frame = existing->geometry();
            frame.moveCenter(screen->availableGeometry().center());
            existing->move(frame.topLeft());
        }
        existing->show();
    }
    return *existing;
}

void WindowScanTimer::buildControls() {
    m_forceScan = new QCheckBox(QStringLiteral("Scan network every"), this);
    m_timeLength = new editFieldUndoableKeyCheckerLine(this);
    m_timeLength->setBeeper(m_context.keyBeeper());
    m_timeLength->setEnabled(false);
    m_timeUnit = new QComboBox(this);
    // The order must match kUnitBounds, and the index is also what set_but_Action sends as the
    // unit: 0 minutes, 1 hours, 2 days.
    m_timeUnit->addItems(
        {QStringLiteral("minutes"), QStringLiteral("hours"), QStringLiteral("days")});
    m_timeUnit->setEnabled(false);
    m_set = new QPushButton(QStringLiteral("Begin"), this);
    m_set->setEnabled(false);
    m_set->setAutoDefault(false);
    // The clicked signal is not raised by setChecked, so filling the box in Event_Open does not
    // apply any settings.
    connect(m_forceScan, &QCheckBox::clicked, this, &WindowScanTimer::forceScan_chk_Action);
    connect(m_timeLength, &QLineEdit::textChanged, this,
            &WindowScanTimer::timeLength_txt_TextChange);
    connect(m_timeUnit, &QComboBox::currentIndexChanged, this,
            &WindowScanTimer::timeUnit_popUp_Change);
    connect(m_set, &QPushButton::clicked, this, &WindowScanTimer::set_but_Action);
}

void WindowScanTimer::placeControls() {
    // The caption ends just before the field; a wider font than the one it was laid out for
    // grows it to the left, where the window has room.
    constexpr int captionRight = 45 + 134;
    // The right edge stays at 179, six pixels before the field. A caption that needs 150 instead
    // of 134 starts at 29 instead of 45.
    const int captionWidth = std::max(134, m_forceScan->sizeHint().width());
    m_forceScan->setGeometry(captionRight - captionWidth, 23, captionWidth, 20);
    m_timeLength->setGeometry(185, 23, 36, 21);
    m_timeUnit->setGeometry(233, 23, 80, 20);
    m_set->setGeometry(330, 23, 69, 20);
    setTabOrder(m_forceScan, m_timeLength);
    setTabOrder(m_timeLength, m_timeUnit);
    setTabOrder(m_timeUnit, m_set);
}

void WindowScanTimer::Event_Open() {
    // Setting the text and the unit raises the change signals. The flag makes their handlers do
    // nothing, so Begin stays disabled until the user edits a value.
    m_inOpen = true;
    qint32 length = 0;
    qint32 unit = 0;
    if (m_context.scanTimerValues(length, unit)) {
        m_timeLength->setText(QString::number(length));
        m_timeUnit->setCurrentIndex(unit);
        m_timeLength->setEnabled(true);
        m_timeUnit->setEnabled(true);
        m_forceScan->setChecked(true);
    }
    m_inOpen = false;
}

void WindowScanTimer::forceScan_chk_Action() {
    const bool on = m_forceScan->isChecked();
    m_timeLength->setEnabled(on);
    m_timeUnit->setEnabled(on);
    if (on) {
        return;
    }
    // Begin is disabled because the fields no longer apply. The hash carries just the switch, so
    // no length or unit is sent with it.
    m_set->setEnabled(false);
    aHash changes;
    changes.set(QStringLiteral("scheduleScan"), false);
    m_context.applyNetworkingChanges(changes);
}

void WindowScanTimer::timeLength_txt_Open() {
    m_timeLength->init(false, QStringLiteral("0123456789"));
}

void WindowScanTimer::timeLength_txt_TextChange() {
    if (!m_inOpen) {
        m_set->setEnabled(setButtonEnabled());
    }
}

void WindowScanTimer::timeUnit_popUp_Change() {
    if (!m_inOpen) {
        m_set->setEnabled(setButtonEnabled());
    }
}

// Read as a double, a length of many digits stays huge and fails every bound.
double WindowScanTimer::timeLength() const {
    return Variant(m_timeLength->text()).toNumber();
}

bool WindowScanTimer::setButtonEnabled() const {
    const double length = timeLength();
    const int unit = m_timeUnit->currentIndex();
    // The unit is checked before it indexes the bounds; an empty choice is -1. A length of 24 is
    // refused for hours, whose bound is 24, but accepted for minutes, where it is below 60.
    if (length == 0 || unit < 0 || unit >= static_cast<int>(std::size(kUnitBounds))) {
        return false;
    }
    return length < kUnitBounds[unit];
}

void WindowScanTimer::set_but_Action() {
    aHash changes;
    changes.set(QStringLiteral("scheduleScan"), true);
    changes.set(QStringLiteral("scheduleScanTimelength"), timeLength());
    changes.set(QStringLiteral("scheduleScanTimeUnit"),
                static_cast<qint32>(m_timeUnit->currentIndex()));
    m_context.applyNetworkingChanges(changes);
}

} // namespace pax
