/*
 * Checks how the Behaviors controls load from the settings and how clicks on them turn into
 * pending changes. A person's notification record is copied on loading, and the controls edit that
 * copy; the settings receive it only on OK. Showing a person who has no record is itself a change,
 * because the default record becomes pending at once. The tests therefore compare three places:
 * the controls, the pending changes and the stored settings. Sounds go to a recording player, so a
 * test can count what was played and at which volume.
 */
#include "tests/prefs/PrefsWindowFixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QSlider>

namespace pax::testing {

namespace {

// Loading the settings into the window, the start-up and sorting boxes and the per-person
// notification controls.
class WindowPrefsBehaviorsTest : public PrefsWindowFixture {
protected:
    // "icon soundActive sound volume" of a record; "none" for none.
    static QString brief(const std::shared_ptr<notifyParams>& record) {
        if (!record) {
            return QStringLiteral("none");
        }
        // The flags print as 0 or 1, so "0 1 Glass 70" means no icon, sound on, Glass at volume
        // 70.
        return QStringLiteral("%1 %2 %3 %4")
            .arg(int(record->icon))
            .arg(int(record->soundActive))
            .arg(record->sound)
            .arg(record->volume);
    }
};

TEST_F(WindowPrefsBehaviorsTest, FactorySettingsShowLaunchInTheBackgroundAndNoSorting) {
    WindowPrefs& prefs = openWindow();
    EXPECT_TRUE(prefs.launchCheck()->isChecked());
    EXPECT_TRUE(prefs.backgroundCheck()->isChecked());
    EXPECT_TRUE(prefs.backgroundCheck()->isEnabled());
    EXPECT_FALSE(prefs.sortCheck()->isChecked());
    EXPECT_FALSE(prefs.systemTrayCheck()->isVisible());
    EXPECT_FALSE(prefs.minimizeCheck()->isVisible());
    prefs.systemTrayCheck()->click();
    prefs.minimizeCheck()->click();
    // The one key was put there by opening the window, since Oli is shown and has no record.
    // Clicks on the two hidden boxes must add nothing to it.
    EXPECT_EQ(pendingKeys(), QStringList({"notifyStatusChangeOli"})) << "the tray boxes are inert";
}

TEST_F(WindowPrefsBehaviorsTest, RecordsLoadUnderAnyCaseOfTheKeyAsCopiesAndNobodysIsNeverWritten) {
    addUsers({"Ann"});
    // Of the four flags the second is the icon and the fourth the sound, which is why brief()
    // gives "1 1" for this record. The key's unusual capitals must still lead to Ann.
    context.settings->set_("NOTIFYstatusChangeAnn",
                           std::make_shared<notifyParams>(false, true, false, true, "Glass", 60));
    context.settings->set_("notifyStatusChange",
                           std::make_shared<notifyParams>(false, true, false, false, "Basso", 9));
    record({"NOTIFYstatusChangeAnn", "notifyStatusChange"});
    WindowPrefs& prefs = openWindow();
    // The lower-case name finds the record too: neither the stored key nor the name asked for has
    // to match in case.
    EXPECT_EQ(brief(prefs.notifyOf("ann")), "1 1 Glass 60");
    EXPECT_TRUE(prefs.iconCheck()->isChecked());
    EXPECT_TRUE(prefs.soundCheck()->isChecked());
    EXPECT_EQ(prefs.soundPopup()->currentText(), "Glass");
    EXPECT_EQ(prefs.volumeSlider()->value(), 60);
    // Unticks the icon in the window's copy. If the window shared the stored object, the next
    // check would already see the change.
    prefs.iconCheck()->click();
    EXPECT_TRUE(context.settings->get("notifyStatusChangeAnn").objectAs<notifyParams>()->icon)
        << "the stored record is untouched before OK";
    prefs.okButton()->click();
    // The record stored under the bare key belongs to no person, so OK does not pass it on,
    // although this client listens for it.
    EXPECT_EQ(notified(), QStringList({"notifyStatusChangeAnn"}));
    EXPECT_FALSE(stored("Ann")->icon);
}

TEST_F(WindowPrefsBehaviorsTest, LaunchOffDisablesTheBackgroundBoxWhichKeepsItsMark) {
    WindowPrefs& prefs = openWindow();
    prefs.launchCheck()->click();
    EXPECT_FALSE(prefs.backgroundCheck()->isEnabled());
    EXPECT_TRUE(prefs.backgroundCheck()->isChecked());
    prefs.okButton()->click();
    const auto startup = context.settings->get("startupState").objectAs<startupItemsState>();
    // The two marks are stored independently: a greyed background box still saves its tick, so
    // turning launch on again brings the old choice back.
    EXPECT_FALSE(startup->launch);
    EXPECT_TRUE(startup->inBackground);
}

TEST_F(WindowPrefsBehaviorsTest, TwoClicksOnSortingLeaveTheOldValuePendingAndOkTellsItAgain) {
    record({"sortlast"});
    WindowPrefs& prefs = openWindow();
    prefs.sortCheck()->click();
    prefs.sortCheck()->click();
    // Pending changes are not compared with the stored value. The first click records true and the
    // second overwrites it with false; the key stays pending, so the client is told even though
    // nothing differs in the end.
    ASSERT_TRUE(prefs.changes().defined("sortlast"));
    EXPECT_EQ(prefs.changes().get("sortlast"), Variant(false));
    prefs.okButton()->click();
    EXPECT_EQ(notified(), QStringList({"sortlast"}));
}

TEST_F(WindowPrefsBehaviorsTest, APersonWithoutARecordShowsTheDefaultOneAtOncePending) {
    addUsers({"Ann"});
    WindowPrefs& prefs = openWindow();
    EXPECT_EQ(prefs.personPopup()->currentText(), "Ann");
    EXPECT_FALSE(prefs.iconCheck()->isChecked());
    EXPECT_FALSE(prefs.soundCheck()->isChecked());
    EXPECT_EQ(prefs.soundPopup()->currentText(), "Paxtell Status Change");
    EXPECT_EQ(prefs.volumeSlider()->value(), 40);
    // Comparing shared pointers compares addresses. As both are one object, an edit made through
    // the controls is pending without being copied over.
    EXPECT_EQ(pending("Ann"), prefs.notifyOf("Ann")) << "the same object";
    EXPECT_EQ(context.played(), QStringList()) << "showing plays nothing";

    // Sound enables its controls; off again, they go grey and the record keeps sound and volume.
    const QList<QWidget*> soundControls = {prefs.soundPopup(), prefs.volumeSlider(),
                                           prefs.volumeLabel(0), prefs.volumeLabel(1),
                                           prefs.volumeLabel(2)};
    // The first pass clicks nothing and checks the state as opened; the next two turn the sound on
    // and off again. The icon box must stay enabled in all three, since it does not depend on the
    // sound.
    for (const bool checked : {false, true, false}) {
        if (checked != prefs.soundCheck()->isChecked()) {
            prefs.soundCheck()->click();
        }
        for (QWidget* control : soundControls) {
            EXPECT_EQ(control->isEnabled(), checked);
        }
        EXPECT_TRUE(prefs.iconCheck()->isEnabled());
    }
    EXPECT_EQ(brief(pending("Ann")), "0 0 Paxtell Status Change 40");
}

TEST_F(WindowPrefsBehaviorsTest, AChosenSoundPlaysAtTheVolumeAndTheSliderPlaysOnceOnRelease) {
    WindowPrefs& prefs = openWindow();
    prefs.soundCheck()->click();
    // Choosing from the popup plays the sound at once, at the 40 of the default record.
    prefs.soundPopup()->setCurrentIndex(prefs.soundPopup()->findText("Glass"));
    EXPECT_EQ(context.played(), QStringList({"/sounds/Glass.wav 40"}));

    QSlider& slider = *prefs.volumeSlider();
    // A slider marked as down counts as being dragged, so the three positions make no sound.
    // Releasing it plays once, at the last position, 70.
    slider.setSliderDown(true);
    for (const int position : {50, 60, 70}) {
        slider.setSliderPosition(position);
    }
    // The one entry is the play from choosing Glass above.
    EXPECT_EQ(context.played().size(), 1) << "nothing while dragging";
    slider.setSliderDown(false);
    EXPECT_EQ(context.played(), QStringList({"/sounds/Glass.wav 40", "/sounds/Glass.wav 70"}));
    EXPECT_EQ(brief(pending("Oli")), "0 1 Glass 70");
}

TEST_F(WindowPrefsBehaviorsTest, AMissingSoundShowsUnknownSoundUntilAChoiceOrAnotherPerson) {
    addUsers({"Ann", "Bob"});
    // The first and third flags are the alert and open fields, which have no control here. They
    // are set so that the end of the test can show they survive.
    storeRecord("Ann", notifyParams(true, false, true, true, "Gone", 60));
    storeRecord("Bob", notifyParams(false, false, false, true, "glass", 30));
    WindowPrefs& prefs = openWindow();
    QComboBox& sound = *prefs.soundPopup();
    // No sound is called Gone, so an extra row is put at the top and selected to stand for it.
    EXPECT_EQ(rows(sound).first(), WindowPrefs::unknownSound);
    EXPECT_EQ(sound.currentIndex(), 0);
    // The slider is not down, so this would play at once if the name were known. The 80 is still
    // recorded for Ann and turns up in her record later.
    prefs.volumeSlider()->setValue(80);
    EXPECT_EQ(context.played(), QStringList()) << "an unknown name plays nothing";

    showPerson("Bob");
    // The extra row exists only while the person shown has a missing sound, so it has to go when
    // Bob appears.
    EXPECT_FALSE(rows(sound).contains(WindowPrefs::unknownSound));
    EXPECT_EQ(sound.currentText(), "Glass") << "found without regard to case";
    EXPECT_EQ(prefs.notifyOf("Bob")->sound, "glass") << "the stored name stays";

    showPerson("Ann");
    EXPECT_EQ(sound.currentText(), WindowPrefs::unknownSound);
    // Removing the extra row shifts the indexes of the others. The choice must still end on Basso
    // and must not play a second time because of that shift.
    sound.setCurrentIndex(sound.findText("Basso"));
    EXPECT_FALSE(rows(sound).contains(WindowPrefs::unknownSound));
    EXPECT_EQ(sound.currentText(), "Basso");
    EXPECT_EQ(context.played(), QStringList({"/sounds/Basso.wav 80"})) << "once";
    const auto ann = pending("Ann");
    ASSERT_TRUE(ann);
    // Name and volume come from separate edits, with Bob shown in between: 80 from the slider
    // before, Basso from the popup after.
    EXPECT_EQ(brief(ann), "0 1 Basso 80");
    EXPECT_TRUE(ann->alert && ann->open) << "fields not shown survive the edits";
}

TEST_F(WindowPrefsBehaviorsTest, EditsOfOnePersonSurviveShowingAnother) {
    addUsers({"Ann", "Bob"});
    WindowPrefs& prefs = openWindow();
    // Ann is first in the popup, so this click is hers.
    prefs.iconCheck()->click();
    showPerson("Bob");
    EXPECT_FALSE(prefs.iconCheck()->isChecked());
    showPerson("Ann");
    EXPECT_TRUE(prefs.iconCheck()->isChecked());
    prefs.okButton()->click();
    EXPECT_EQ(brief(stored("Ann")), "1 0 Paxtell Status Change 40");
    // Bob was only looked at, not edited, yet he gets the default record on OK.
    EXPECT_EQ(brief(stored("Bob")), "0 0 Paxtell Status Change 40");
    EXPECT_EQ(brief(stored("Oli")), "none") << "never shown";
}

TEST_F(WindowPrefsBehaviorsTest, SoundIsFittedToItsCaptionAndItsPopupFollowsIt) {
    WindowPrefs& prefs = openWindow();
    const QCheckBox& check = *prefs.soundCheck();
    // The expected width is measured with the box's own font, so the test holds whatever font the
    // machine uses. The 20 is added to the caption, and the popup begins 2 pixels after the box.
    const int width = QFontMetrics(check.font()).horizontalAdvance("Sound") + 20;
    EXPECT_EQ(check.width(), width);
    EXPECT_EQ(prefs.soundPopup()->x(), check.x() + width + 2);
    EXPECT_EQ(prefs.soundPopup()->width(), 245);
}

} // namespace
} // namespace pax::testing
