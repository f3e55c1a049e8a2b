// The Behaviors tab's per-person notifications: the record of the person shown, its sound and
// volume, and the "<unknown sound>" row of a sound the table lacks.

#include "ui/prefs/WindowPrefs.h"

#include "core/TextCompare.h"
#include "settings/notifyParams.h"
#include "ui/prefs/windowPrefsContext.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QLabel>
#include <QSignalBlocker>
#include <QSlider>

namespace pax {

// The record goes into the pending changes before the caller alters it. That works because both
// hold the same object, so the value written afterwards is pending too.
std::shared_ptr<notifyParams> WindowPrefs::notifyChanged() {
    const QString person = shownPerson();
    std::shared_ptr<notifyParams> record = m_notify.value(foldedKey(person));
    // With nobody chosen, a record built from the controls spares the callers a null test. It is
    // put nowhere and is gone once they let go of it.
    if (!record) {
        record = std::make_shared<notifyParams>(false, icon_chk->isChecked(), false,
                                                sound_chk->isChecked(), sound_pop->currentText(),
                                                volume_sldr->value());
    }
    if (notification_pop->currentIndex() >= 0) {
        m_changes.set(notifyKeyPrefix + person, record);
    }
    return record;
}

void WindowPrefs::notification_pop_Change() {
    if (!inSetup) {
        setupNotification();
    }
}

void WindowPrefs::icon_chk_Action() {
    if (!settingUpNotification) {
        notifyChanged()->icon = icon_chk->isChecked();
    }
}

void WindowPrefs::sound_chk_Action() {
    if (!settingUpNotification) {
        notifyChanged()->soundActive = sound_chk->isChecked();
        setSoundEnableds();
    }
}

void WindowPrefs::sound_pop_Change() {
    if (!settingUpNotification) {
        const auto record = notifyChanged();
        record->sound = sound_pop->currentText();
        setSound(*sound_pop, record->volume);
    }
}

void WindowPrefs::volume_sldr_ValueChanged() {
    if (!settingUpNotification) {
        notifyChanged()->volume = volume_sldr->value();
        m_context.playNamedSound(sound_pop->currentText(), volume_sldr->value());
    }
}

// Switching the sound off only greys these controls; the record keeps its sound name and volume
// for when it is switched on again.
void WindowPrefs::setSoundEnableds() {
    const bool enabled = sound_chk->isChecked();
    sound_pop->setEnabled(enabled);
    volume_sldr->setEnabled(enabled);
    for (QLabel* label : volumeLabels) {
        label->setEnabled(enabled);
    }
}

void WindowPrefs::setSound(QComboBox& popup, qint32 volume) {
    m_context.playNamedSound(popup.currentText(), volume);
    if (popup.count() > 0 && popup.itemText(0) == unknownSound) {
        // The chosen row stays chosen; its move up is no new choice.
        const QSignalBlocker quiet(popup);
        const int chosen = popup.currentIndex();
        popup.removeItem(0);
        // With row 0 gone the rows have moved up by one: a choice at row 3 is now row 2.
        popup.setCurrentIndex(chosen - 1);
    }
}

// The record keeps the name it has: only a choice of the user changes it.
void WindowPrefs::setupSoundPopUp(QComboBox& popup, const QString& sound) {
    // Takes out the row left by the person shown before, so at most one such row exists and the
    // search below starts at the real sounds.
    if (popup.count() > 0 && popup.itemText(0) == unknownSound) {
        popup.removeItem(0);
    }
    for (int row = 0; row < popup.count(); ++row) {
        if (textEquals(popup.itemText(row), sound)) {
            popup.setCurrentIndex(row);
            return;
        }
    }
    popup.insertItem(0, unknownSound);
    // settingUpNotification is on when setupNotification calls this, so sound_pop_Change does not
    // write the row's caption into the record.
    popup.setCurrentIndex(0);
}

void WindowPrefs::setupCheckBoxPopupCombo(QCheckBox& check, QComboBox& popup) {
    // The 20 pixels leave room for the box beside its caption. A caption 40 wide gives a check box
    // of 60, and one placed at 76 puts the pop-up at 138.
    const int width = QFontMetrics(check.font()).horizontalAdvance(check.text()) + 20;
    check.resize(width, check.height());
    popup.move(check.x() + width + 2, popup.y());
}

} // namespace pax
