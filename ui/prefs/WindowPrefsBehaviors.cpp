// The Behaviors tab: its controls, loading the settings into the window, and the start-up and
// sorting options.

#include "ui/prefs/WindowPrefs.h"

#include "core/TextCompare.h"
#include "node/TQdestinationList.h"
#include "settings/VKprefs.h"
#include "settings/notifyParams.h"
#include "ui/prefs/prefsAppearanceTab.h"
#include "ui/prefs/windowPrefsContext.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QScopedValueRollback>
#include <QSlider>

namespace pax {

namespace {

// The page becomes the label's parent and deletes it, so a caller may drop the pointer.
QLabel* makeLabel(QWidget& page, const QString& text, Qt::Alignment alignment) {
    auto* label = new QLabel(text, &page);
    label->setAlignment(alignment | Qt::AlignVCenter);
    label->setTextFormat(Qt::PlainText);
    return label;
}

} // namespace

void WindowPrefs::buildBehaviors(QWidget& page) {
    buildNotificationControls(page);
    Line1 = new QFrame(&page);
    Line1->setFrameShape(QFrame::HLine);
    Line1->setFrameShadow(QFrame::Plain);
    Line1->setLineWidth(1);
    placeOnTab(*Line1, 31, 190, 390, 1);
    buildStartupControls(page);
}

void WindowPrefs::buildNotificationControls(QWidget& page) {
    placeOnTab(*makeLabel(page, QStringLiteral("Notify status change of:"), Qt::AlignRight), 32, 66,
               146, 20);
    notification_pop = new QComboBox(&page);
    placeOnTab(*notification_pop, 183, 66, 238, 20);
    placeOnTab(*makeLabel(page, QStringLiteral("With:"), Qt::AlignRight), 31, 103, 39, 20);
    icon_chk = new QCheckBox(QStringLiteral("Icon"), &page);
    placeOnTab(*icon_chk, 76, 92, 189, 20);
    sound_chk = new QCheckBox(QStringLiteral("Sound"), &page);
    placeOnTab(*sound_chk, 76, 115, 63, 20);
    sound_pop = new QComboBox(&page);
    placeOnTab(*sound_pop, 139, 115, 245, 20);
    // These three labels are kept because setSoundEnableds greys them together with the sound
    // pop-up and the slider.
    volumeLabels[0] = makeLabel(page, QStringLiteral("Volume:"), Qt::AlignRight);
    placeOnTab(*volumeLabels[0], 105, 141, 63, 20);
    volumeLabels[1] = makeLabel(page, QStringLiteral("Soft"), Qt::AlignRight);
    placeOnTab(*volumeLabels[1], 167, 141, 37, 20);
    volume_sldr = new QSlider(Qt::Horizontal, &page);
    // The slider holds its value within 5 to 100, so a record with volume 0 shows the thumb at 5.
    // The record keeps its 0 until the user moves the thumb, since setupNotification sets the
    // slider with its flag on.
    volume_sldr->setRange(5, 100);
    volume_sldr->setSingleStep(1);
    volume_sldr->setPageStep(20);
    // A drag reports once, when the thumb is let go: one sound per change.
    volume_sldr->setTracking(false);
    placeOnTab(*volume_sldr, 211, 145, 100, 16);
    volumeLabels[2] = makeLabel(page, QStringLiteral("Loud"), Qt::AlignLeft);
    placeOnTab(*volumeLabels[2], 317, 141, 42, 20);
}

void WindowPrefs::buildStartupControls(QWidget& page) {
    // No system tray here: both boxes stay hidden and do nothing.
    systemTray_chk = new QCheckBox(QStringLiteral("Place icon in System Tray"), &page);
    placeOnTab(*systemTray_chk, 44, 210, 191, 20);
    systemTray_chk->hide();
    minimize_chk = new QCheckBox(QStringLiteral("...minimize to System Tray icon"), &page);
    placeOnTab(*minimize_chk, 76, 234, 265, 21);
    minimize_chk->hide();
    sortDests_chk = new QCheckBox(QStringLiteral("Sort list by last name"), &page);
    placeOnTab(*sortDests_chk, 44, 267, 166, 20);
    launch_chk = new QCheckBox(QStringLiteral("Launch at system startup"), &page);
    placeOnTab(*launch_chk, 44, 306, 191, 20);
    launchbackground_chk = new QCheckBox(QStringLiteral("... in the background"), &page);
    placeOnTab(*launchbackground_chk, 74, 328, 155, 21);
}

// The order comes from the context's settings, not from the box on this tab, so a click on the box
// leaves the rows as they are. Without a directory the pop-up stays empty and setupNotification
// has nobody to show.
void WindowPrefs::fillPersonPopup() {
    QStringList names;
    if (const TQdestinationList* directory = m_context.directory()) {
        const bool byLastName = m_context.prefs().get(QStringLiteral("sortlast")).toBoolean();
        directory->getSortedDestinationList(names, byLastName, false);
    }
    notification_pop->addItems(names);
    // Qt selects the first row when rows are added to an empty pop-up. Back at -1, nobody is shown
    // until setup picks a row.
    notification_pop->setCurrentIndex(-1);
}

// The records must be loaded before anyone is shown: with m_notify still empty, setupNotification
// would make a default record for the first person and put it in the pending changes.
void WindowPrefs::setup(const hash& settings) {
    // While this is on, the handlers for the person, start-up and sorting controls return at once,
    // so filling them is not taken for an edit. The old value comes back when setup ends.
    const QScopedValueRollback<bool> setting(inSetup, true);
    loadNotifyRecords(settings);
    notification_pop->setCurrentIndex(notification_pop->count() > 0 ? 0 : -1);
    // Called directly because notification_pop_Change does nothing during setup, and selecting the
    // row that is already current sends no signal.
    setupNotification();
    showStartupOptions(settings);
    m_appearance->setup(settings);
}

// Records are copies: the stored ones stay as they are until OK.
void WindowPrefs::loadNotifyRecords(const hash& settings) {
    m_notify.clear();
    QString key;
    Variant value;
    for (qsizetype index = 0; index < settings.len(); ++index) {
        settings.nthPair(index, key, value);
        // The prefix is 18 characters long, so notifyStatusChangeVeskin leaves Veskin as the
        // person. A shorter key is compared whole and skipped.
        if (!textEquals(key.left(notifyKeyPrefix.size()), notifyKeyPrefix)) {
            continue;
        }
        if (const auto record = value.objectAs<notifyParams>()) {
            m_notify.insert(foldedKey(key.mid(notifyKeyPrefix.size())),
                            std::make_shared<notifyParams>(*record));
        }
    }
}

void WindowPrefs::showStartupOptions(const hash& settings) {
    // Each load makes a new object, so filling the boxes changes neither the stored state nor one
    // that is already pending. Without a stored state the type's own defaults are shown.
    const auto stored = settings.get(QStringLiteral("startupState")).objectAs<startupItemsState>();
    m_startupState = stored ? std::make_shared<startupItemsState>(*stored)
                            : std::make_shared<startupItemsState>();
    launch_chk->setChecked(m_startupState->launch);
    launchbackground_chk->setEnabled(m_startupState->launch);
    launchbackground_chk->setChecked(m_startupState->inBackground);
    sortDests_chk->setChecked(settings.get(QStringLiteral("sortlast")).toBoolean());
}

// The pending value is the working object itself: a later click on the background box changes it.
void WindowPrefs::launch_chk_Action() {
    if (inSetup) {
        return;
    }
    m_startupState->launch = launch_chk->isChecked();
    m_changes.set(QStringLiteral("startupState"), m_startupState);
    // Disabled, the background box keeps its mark and its value.
    launchbackground_chk->setEnabled(launch_chk->isChecked());
}

void WindowPrefs::launchbackground_chk_Action() {
    if (inSetup) {
        return;
    }
    m_startupState->inBackground = launchbackground_chk->isChecked();
    m_changes.set(QStringLiteral("startupState"), m_startupState);
}

// Written also when the box is back at its stored value: OK stores it again.
void WindowPrefs::sortDests_chk_Action() {
    if (inSetup) {
        return;
    }
    m_changes.set(QStringLiteral("sortlast"), sortDests_chk->isChecked());
}

void WindowPrefs::setupNotification() {
    // The flag silences the icon, sound and volume handlers. Without it, showing a person would
    // count as an edit, and setting the slider would play the sound.
    const QScopedValueRollback<bool> showing(settingUpNotification, true);
    // No person, no record: a key for nobody is never written.
    if (notification_pop->currentIndex() < 0) {
        return;
    }
    const QString person = shownPerson();
    std::shared_ptr<notifyParams> record = m_notify.value(foldedKey(person));
    if (!record) {
        record = std::make_shared<notifyParams>(notifyParams::personDefault());
        // The map and the pending changes get the same object, so a later edit of the record
        // reaches both. The pending key keeps the name as shown; only the map uses the folded
        // form.
        m_notify.insert(foldedKey(person), record);
        m_changes.set(notifyKeyPrefix + person, record);
    }
    setupSoundPopUp(*sound_pop, record->sound);
    sound_chk->setChecked(record->soundActive);
    // This reads the sound box, so it must come after the mark is set. The box's own handler,
    // which also calls it, is silenced here.
    setSoundEnableds();
    volume_sldr->setValue(record->volume);
    icon_chk->setChecked(record->icon);
}

QString WindowPrefs::shownPerson() const {
    return notification_pop->currentText();
}

// A person without a stored record has none here until setupNotification first shows them.
std::shared_ptr<notifyParams> WindowPrefs::notifyOf(const QString& person) const {
    return m_notify.value(foldedKey(person));
}

} // namespace pax
