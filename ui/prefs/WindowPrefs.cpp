/*
 * Collects preference edits in m_changes and writes them to the stored preferences only when OK is
 * pressed. The Appearance page works on that same set by reference, and the factory defaults go
 * into it too, after which setup shows the result. Construction has a fixed order: controls are
 * built, then filled, then connected, and the caption timer follows. Whichever way the window
 * closes, it records the current tab; changes not applied by then disappear with the window.
 */
#include "ui/prefs/WindowPrefs.h"

#include "controls/systemFont.h"
#include "controls/windowKeys.h"
#include "core/Timer.h"
#include "core/hashStuff.h"
#include "core/list.h"
#include "node/TQdestinationList.h"
#include "settings/VKprefs.h"
#include "settings/notifyParams.h"
#include "ui/prefs/prefsAppearanceTab.h"
#include "ui/prefs/windowPrefsContext.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QPushButton>
#include <QSlider>
#include <QTabBar>
#include <QTabWidget>

namespace pax {

namespace {

constexpr int kFontPixels = 12;
const QString kCaption = QStringLiteral("Factory Defaults");
const QString kCaptionAll = QStringLiteral("Factory Defaults-All");

} // namespace

// Relabels Factory Defaults while Option is held; it reads the key itself, every period.
class WindowPrefs::captionTimer : public Timer {
public:
    captionTimer(const timerDriverFactory& timers, WindowPrefs& window)
        : Timer(timers), m_window(window) {}

protected:
    void Event_Action() override { m_window.Timer1_Action(); }

private:
    // A plain reference is enough, as the window owns the timer.
    WindowPrefs& m_window;
};

WindowPrefs::WindowPrefs(windowPrefsContext& context)
    : winStateWindow(context.screens()), m_context(context) {
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Preferences"));
    // A document window with a minimise button and no close box, not resizable.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowMinimizeButtonHint);
    setFixedSize(kWidth, kHeight);
    setFont(systemFontAt(kFontPixels));
    buildWindowControls();
    Event_Open();
    connectHandlers();
    // Made after the controls, since a tick writes to factory_but.
    Timer1 = std::make_unique<captionTimer>(m_context.timers(), *this);
    Timer1->setPeriod(250);
    Timer1->setMode(Timer::ModeMultiple);
    initializeWinState(m_context.winStates(), QStringLiteral("prefs"));
}

// The Appearance page holds the pending changes by reference: it goes before they do, not with
// the other controls after them.
WindowPrefs::~WindowPrefs() {
    delete m_appearance;
}

// The QPointer turns null when the window is deleted, so the next call builds a new one. While a
// window exists, it is returned with its original context and the argument is ignored. Showing it
// is left to openToGroup.
WindowPrefs* WindowPrefs::shared(QPointer<WindowPrefs>& holder, windowPrefsContext& context) {
    if (!holder) {
        holder = new WindowPrefs(context);
    }
    return holder;
}

void WindowPrefs::buildWindowControls() {
    TabPanel1 = new QTabWidget(this);
    TabPanel1->setGeometry(20, 14, 420, 365);
    auto* behaviors = new QWidget;
    TabPanel1->addTab(behaviors, QStringLiteral("Behaviors"));
    m_appearance = new prefsAppearanceTab(m_changes);
    TabPanel1->addTab(m_appearance, QStringLiteral("Appearance"));
    TabPanel1->setCurrentIndex(kBehaviors);
    buildBehaviors(*behaviors);

    ok_but = new QPushButton(QStringLiteral("OK"), this);
    ok_but->setGeometry(371, 391, 69, 20);
    ok_but->setDefault(true);
    cancel_but = new QPushButton(QStringLiteral("Cancel"), this);
    cancel_but->setGeometry(290, 391, 69, 20);
    factory_but = new QPushButton(kCaption, this);
    factory_but->setGeometry(20, 391, 150, 20);

    // The style selector lies outside the tab panel.
    QComboBox* styleSelect = m_appearance->textStyleSelect_pop();
    // The window, no longer the page, now owns the selector and deletes it.
    styleSelect->setParent(this);
    styleSelect->setGeometry(140, 403, 136, 20);
    // An explicitly hidden child stays hidden when its window is shown.
    styleSelect->hide();
}

// Turns window coordinates into page coordinates. With a tab bar 30 high the origin is (21, 45),
// so a control meant for (40, 60) lands at (19, 15) on its page. The 20 and 14 repeat the panel's
// position in buildWindowControls and must change with it. Call it once the tabs exist, as they
// determine the bar's height.
void WindowPrefs::placeOnTab(QWidget& control, int left, int top, int width, int height) const {
    // The page starts below the tab bar, inside the panel's frame.
    const int frame = 1;
    const QPoint origin(20 + frame, 14 + TabPanel1->tabBar()->sizeHint().height() + frame);
    control.setGeometry(QRect(QPoint(left, top) - origin, QSize(width, height)));
}

void WindowPrefs::connectHandlers() {
    connect(ok_but, &QPushButton::clicked, this, [this] { ok_but_Action(); });
    connect(cancel_but, &QPushButton::clicked, this, [this] { cancel_but_Action(); });
    connect(factory_but, &QPushButton::clicked, this, [this] { factory_but_Action(); });
    pressButtonsOnKeys(*this, ok_but, cancel_but);
    // currentIndexChanged, like toggled and valueChanged below, also fires when code alters a
    // control. That matters for Factory Defaults, which calls setup after these connections are
    // made.
    connect(notification_pop, &QComboBox::currentIndexChanged, this,
            [this] { notification_pop_Change(); });
    connect(icon_chk, &QCheckBox::toggled, this, [this] { icon_chk_Action(); });
    connect(sound_chk, &QCheckBox::toggled, this, [this] { sound_chk_Action(); });
    connect(sound_pop, &QComboBox::currentIndexChanged, this, [this] { sound_pop_Change(); });
    connect(volume_sldr, &QSlider::valueChanged, this, [this] { volume_sldr_ValueChanged(); });
    connect(launch_chk, &QCheckBox::toggled, this, [this] { launch_chk_Action(); });
    connect(launchbackground_chk, &QCheckBox::toggled, this,
            [this] { launchbackground_chk_Action(); });
    connect(sortDests_chk, &QCheckBox::toggled, this, [this] { sortDests_chk_Action(); });
    connect(systemTray_chk, &QCheckBox::toggled, this, [this] { systemTray_chk_Action(); });
    connect(minimize_chk, &QCheckBox::toggled, this, [this] { minimize_chk_Action(); });
}

// The pop-ups are filled before the handlers are connected: filling chooses nothing.
void WindowPrefs::Event_Open() {
    m_changes.clear();
    m_context.fillSoundMenu(*sound_pop, QString());
    // Starts with no sound chosen, whatever filling the menu selected.
    sound_pop->setCurrentIndex(-1);
    setupCheckBoxPopupCombo(*sound_chk, *sound_pop);
    fillPersonPopup();
    // Into the place of the two hidden system-tray boxes.
    sortDests_chk->move(sortDests_chk->x(), sortDests_chk->y() - 267 + 235);
    launch_chk->move(launch_chk->x(), launch_chk->y() - 306 + 280);
    launchbackground_chk->move(launchbackground_chk->x(), launchbackground_chk->y() - 328 + 302);
    setup(m_context.prefs());
}

// group is a tab index, numbered as closeEvent records it; Qt ignores one out of range. Raising
// and activating bring forward a window that is already open.
void WindowPrefs::openToGroup(qint32 group) {
    TabPanel1->setCurrentIndex(group);
    show();
    raise();
    activateWindow();
}

bool WindowPrefs::sanityCheck() {
    return myState()->height < kHeight;
}

void WindowPrefs::ok_but_Action() {
    // Applied before closing, while a failure would still leave the window open with its pending
    // changes.
    m_context.prefs().applyChanges(m_changes);
    close();
}

void WindowPrefs::cancel_but_Action() {
    close();
}

void WindowPrefs::closeEvent(QCloseEvent* event) {
    // Runs for Cancel as well as OK: the tab last viewed is remembered apart from the pending
    // changes.
    m_context.setCurrentPrefGroup(TabPanel1->currentIndex());
    event->accept();
}

void WindowPrefs::factory_but_Action() {
    // The key as it is now, not as it was at the click.
    if (m_context.optionKeyDown()) {
        factoryDefaultsAll();
    } else {
        factoryDefaultsOfTab();
    }
}

void WindowPrefs::factoryDefaultsAll() {
    // Earlier edits must not survive beside the defaults. These are only pending in turn, so
    // Cancel still keeps the stored values.
    m_changes.clear();
    m_context.prefs().getDefaults(m_changes);
    setup(m_changes);
}

void WindowPrefs::factoryDefaultsOfTab() {
    // A separate table, because only the current tab's defaults may enter m_changes; pending edits
    // on the other tab stay.
    aHash defaults;
    m_context.prefs().getDefaults(defaults);
    if (TabPanel1->currentIndex() == kBehaviors) {
        putBehaviorsDefaults(defaults);
    } else if (TabPanel1->currentIndex() == kAppearance) {
        m_appearance->factoryDefaults(defaults);
    }
    // Pending values win over stored ones.
    aHash merged;
    // m_changes alone lacks the untouched keys, so the stored values go in first. A key stored as
    // A and pending as B ends up as B.
    hashStuff::copyHash(m_context.prefs(), merged);
    hashStuff::copyHash(m_changes, merged);
    setup(merged);
}

// Read from the directory now: users who joined since the window opened are reset too.
void WindowPrefs::putBehaviorsDefaults(const hash& defaults) {
    // Without a directory the per-person entries are skipped, but the three keys below are still
    // reset.
    if (const TQdestinationList* directory = m_context.directory()) {
        const QString me = m_context.myname();
        for (const QString& name : directory->getAllNamesAsList(me).toTextList()) {
            // Each name gets its own notifyParams object, so a change to one person's settings
            // cannot reach another's.
            m_changes.set(notifyKeyPrefix + name,
                          std::make_shared<notifyParams>(notifyParams::personDefault()));
        }
    }
    // Only keys named here are reset for this tab, so a further setting on the page needs its key
    // added.
    for (const char* key : {"quitOptions", "startupState", "sortlast"}) {
        m_changes.set(QString::fromLatin1(key), defaults.get(QString::fromLatin1(key)));
    }
}

void WindowPrefs::Timer1_Action() {
    // Qt ignores setText when the text is unchanged, so ticks without a key change cause no
    // repaint.
    factory_but->setText(m_context.optionKeyDown() ? kCaptionAll : kCaption);
}

} // namespace pax
