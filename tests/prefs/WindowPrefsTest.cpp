/*
 * Follows the Preferences window through its life: opening, reopening while open, OK, Cancel,
 * closing and Factory Defaults. Edits gather in the window's pending changes; OK writes them in
 * order with a single save, and any other ending drops them. Factory Defaults adds to those
 * changes instead of writing, and it acts on the current tab, or on all default keys while Option
 * is held. The tab last shown and the window's placement live in the context and its states,
 * outside the window, so a later window can use them.
 */
#include "settings/TextAttributes.h"
#include "settings/windowState.h"
#include "tests/prefs/PrefsWindowFixture.h"
#include "ui/prefs/prefsAppearanceTab.h"

#include <QCheckBox>
#include <QPushButton>
#include <QTabWidget>

namespace pax::testing {
namespace {

// Opening, the single instance, OK, Cancel, Factory Defaults and the caption of its button.
class WindowPrefsTest : public PrefsWindowFixture {};

TEST_F(WindowPrefsTest, TheTabShownAtCloseIsTheTabOfTheNextOpen) {
    addUsers({"Ann Zorn", "Bob Young"});
    WindowPrefs& first = openWindow();
    EXPECT_EQ(first.windowTitle(), "Preferences");
    EXPECT_EQ(first.size(), QSize(460, 428));
    EXPECT_EQ(first.tabs()->currentIndex(), WindowPrefs::kBehaviors);
    EXPECT_EQ(rows(*first.personPopup()), QStringList({"Ann Zorn", "Bob Young", "Oli"}))
        << "the local user too";
    first.tabs()->setCurrentIndex(WindowPrefs::kAppearance);
    // The tab is recorded as the window closes. The deferred delete then destroys it, so first
    // must not be used after that.
    first.cancelButton()->click();
    runDeferredDeletes();
    ASSERT_TRUE(window.isNull()) << "closing ends the window";
    EXPECT_EQ(context.group, WindowPrefs::kAppearance);
    // The window is a new one, so the tab can only have come from the recorded group.
    EXPECT_EQ(openWindow().tabs()->currentIndex(), WindowPrefs::kAppearance);
}

TEST_F(WindowPrefsTest, ThePersonPopupFollowsTheStoredSortOrder) {
    addUsers({"Ann Zorn", "Bob Young"});
    // Set before opening, because the popup is filled then. With sorting by last name Young comes
    // before Zorn, the reverse of the order by first name.
    context.settings->set_("sortlast", true);
    EXPECT_EQ(rows(*openWindow().personPopup()), QStringList({"Oli", "Bob Young", "Ann Zorn"}));
}

TEST_F(WindowPrefsTest, TheCommandWhileOpenKeepsThePendingChangesAndShowsTheRecordedTab) {
    WindowPrefs& first = openWindow();
    first.sortCheck()->click();
    first.tabs()->setCurrentIndex(WindowPrefs::kAppearance);
    // Opening again returns the same window, as the addresses show. The tab goes back to Behaviors
    // because the move to Appearance has not been recorded yet; that happens only at close.
    EXPECT_EQ(&openWindow(), &first);
    EXPECT_EQ(first.tabs()->currentIndex(), WindowPrefs::kBehaviors);
    EXPECT_TRUE(first.changes().defined("sortlast"));
}

TEST_F(WindowPrefsTest, AStoredStateLowerThanTheWindowIsReplaced) {
    struct Case {
        qint32 height;
        bool applied;
    };
    // The window is 428 high, so 427 is one too low and 428 just fits.
    for (const Case& c : {Case{427, false}, Case{428, true}}) {
        SCOPED_TRACE(c.height);
        auto state = std::make_shared<windowState>();
        state->top = 200;
        state->left = 300;
        state->height = c.height;
        state->width = 460;
        context.states->set_("prefs", state);
        openWindow();
        const auto kept = context.states->get("prefs").objectAs<windowState>();
        ASSERT_TRUE(kept);
        // Compares addresses: the same object means the stored state was used, and another means
        // the window put a new one in its place. That new one has the full height of 428.
        EXPECT_EQ(kept == state, c.applied);
        EXPECT_EQ(kept->height, 428);
        // QPoint takes x first, so left 300 and top 200 become (300, 200). A state that was
        // rejected must not place the window either.
        EXPECT_EQ(window->geometry().topLeft() == QPoint(300, 200), c.applied);
        // Deleted so that the next pass builds a new window, which reads the state, instead of
        // getting this one back.
        delete window.data();
    }
}

TEST_F(WindowPrefsTest, OkWithoutAnEditSavesOnceAndStoresOnlyTheFirstPersonsNewRecord) {
    addUsers({"Ann", "Bob"});
    storeRecord("Bob", notifyParams(false, true, false, false, "Glass", 70));
    record({"notifyStatusChangeAnn", "notifyStatusChangeBob", "notifyStatusChangeOli", "sortlast",
            "startupState"});
    // Reset after the setup, so that only saves made from here on are counted.
    context.settings->saves = 0;
    openWindow().okButton()->click();
    EXPECT_EQ(context.settings->saves, 1);
    // Ann is shown first and has no record, so hers becomes pending on opening. Bob already has
    // one, and Oli is not shown, so neither of them is told.
    EXPECT_EQ(notified(), QStringList({"notifyStatusChangeAnn"}));
    ASSERT_TRUE(stored("Ann"));
    EXPECT_EQ(stored("Ann")->serialize(), notifyParams::personDefault().serialize());
    EXPECT_FALSE(stored("Oli"));
}

TEST_F(WindowPrefsTest, OkAppliesThePendingPairsInTheirOrderWithOneSave) {
    record({"notifyStatusChangeOli", "sortlast", "startupState"});
    WindowPrefs& prefs = openWindow();
    prefs.launchCheck()->click();
    prefs.sortCheck()->click();
    // Oli's key has been pending since the window opened. This edit changes the value but not its
    // place, so his notification comes first although the click comes last. The other two follow
    // in the order they were clicked.
    prefs.iconCheck()->click();
    context.settings->saves = 0;
    prefs.okButton()->click();
    EXPECT_EQ(context.settings->saves, 1);
    EXPECT_EQ(notified(), QStringList({"notifyStatusChangeOli", "startupState", "sortlast"}));
    EXPECT_TRUE(stored("Oli")->icon);
    EXPECT_TRUE(context.settings->get("sortlast").toBoolean());
}

TEST_F(WindowPrefsTest, CancelOrAnyOtherCloseStoresNothing) {
    record({"notifyStatusChangeOli", "sortlast", "startupState"});
    for (const bool byCancel : {true, false}) {
        WindowPrefs& prefs = openWindow();
        prefs.sortCheck()->click();
        // Puts a whole set of defaults among the pending changes as well, so the closing has more
        // than one edit to drop.
        prefs.factoryButton()->click();
        context.settings->saves = 0;
        if (byCancel) {
            prefs.cancelButton()->click();
        } else {
            prefs.close();
        }
        // The pointer must be null before the second pass, or openWindow() would return the window
        // just closed.
        runDeferredDeletes();
        EXPECT_TRUE(window.isNull());
        EXPECT_EQ(context.settings->saves, 0);
        EXPECT_EQ(notified(), QStringList());
        EXPECT_FALSE(stored("Oli"));
    }
}

TEST_F(WindowPrefsTest, FactoryDefaultsOnBehaviorsResetsEveryOtherUserAndTheStartupOptions) {
    addUsers({"Ann", "Bob"});
    // All flags are on and the volume differs from the default 40, so a reset of Oli's record
    // would be noticed.
    const notifyParams mine(true, true, true, true, "Basso", 90);
    storeRecord("Oli", mine);
    storeRecord("Ann", notifyParams(true, true, true, true, "Glass", 60));
    context.settings->set_("sortlast", true);
    context.settings->set_("quitOptions", qint32(7));
    context.settings->set_("startupState", std::make_shared<startupItemsState>(false, false));
    context.settings->set_("logLevel", qint32(3));
    WindowPrefs& prefs = openWindow();
    showPerson("Oli");
    prefs.soundCheck()->click(); // pending, and the local user keeps it
    showPerson("Bob");
    // The reset has to look up the users at the moment of the click; a list kept from the opening
    // would miss Cal.
    addUsers({"Cal"}); // joined after the window opened
    prefs.factoryButton()->click();

    // Bob was shown just before, so the popup has been set back by the reset.
    EXPECT_EQ(prefs.personPopup()->currentText(), "Ann") << "the first person again";
    EXPECT_TRUE(prefs.launchCheck()->isChecked());
    EXPECT_TRUE(prefs.backgroundCheck()->isChecked());
    EXPECT_TRUE(prefs.backgroundCheck()->isEnabled());
    EXPECT_FALSE(prefs.sortCheck()->isChecked());
    EXPECT_FALSE(prefs.iconCheck()->isChecked()) << "Ann's record is the default one now";
    prefs.okButton()->click();
    // Ann had a record, Bob was only shown and Cal was not there at the start: all three end with
    // the same default record.
    for (const char* name : {"Ann", "Bob", "Cal"}) {
        ASSERT_TRUE(stored(name)) << name;
        EXPECT_EQ(stored(name)->serialize(), notifyParams::personDefault().serialize()) << name;
    }
    // The one click on Oli's sound turned it from on to off. That edit survives the reset, and his
    // other values stay as stored.
    notifyParams expected = mine;
    expected.soundActive = false;
    EXPECT_EQ(stored("Oli")->serialize(), expected.serialize());
    const auto startup = context.settings->get("startupState").objectAs<startupItemsState>();
    EXPECT_TRUE(startup->launch && startup->inBackground);
    EXPECT_FALSE(context.settings->get("sortlast").toBoolean());
    EXPECT_EQ(context.settings->get("quitOptions").toInteger(), 1);
    EXPECT_EQ(context.settings->get("logLevel").toInteger(), 3) << "not a Behaviors key";
}

TEST_F(WindowPrefsTest, FactoryDefaultsWithOptionDropsEveryEditAndResetsEveryDefaultKey) {
    addUsers({"Ann"});
    storeRecord("Oli", notifyParams(false, true, false, false, "Glass", 60));
    context.settings->set_("logLevel", qint32(3));
    context.settings->set_("pageSetup", QStringLiteral("A4"));
    WindowPrefs& prefs = openWindow();
    showPerson("Oli");
    prefs.soundCheck()->click();
    prefs.sortCheck()->click();
    // Option must be held before the click, because the button's action depends on it at that
    // moment.
    context.option = true;
    prefs.factoryButton()->click();

    // The expected keys are taken from the settings themselves, so a default added later needs no
    // change here. Ann's key comes last: she is shown again after the reset and has no record, so
    // hers is added then.
    aHash defaults;
    context.settings->getDefaults(defaults);
    QStringList expected;
    defaults.keysAsStringList(expected);
    expected << "notifyStatusChangeAnn";
    EXPECT_EQ(pendingKeys(), expected) << "the earlier edits are gone";
    EXPECT_EQ(prefs.personPopup()->currentText(), "Ann");
    prefs.okButton()->click();
    EXPECT_EQ(context.settings->get("logLevel").toInteger(), -1);
    EXPECT_EQ(context.settings->get("pageSetup").toText(), "");
    EXPECT_FALSE(context.settings->get("sortlast").toBoolean());
    // Oli was shown, but his edit was dropped with the rest and no default has his key. OK
    // therefore leaves the stored record alone, with the sound still off.
    EXPECT_EQ(stored("Oli")->serialize(),
              notifyParams(false, true, false, false, "Glass", 60).serialize())
        << "a stored record nobody showed keeps its values";
}

TEST_F(WindowPrefsTest, TheAppearancePageEditsThroughTheWindowsPendingChanges) {
    WindowPrefs& prefs = openWindow();
    prefs.sortCheck()->click();
    // Changes the tab of the open window, which keeps the sorting edit pending.
    prefs.openToGroup(WindowPrefs::kAppearance);
    prefs.appearance()->bold_chk()->click();
    EXPECT_TRUE(pendingKeys().contains("styleMainWindow"));

    // Now acts on the Appearance tab: it resets the bold edit and adds that tab's keys, but leaves
    // sortlast, which belongs to Behaviors.
    prefs.factoryButton()->click();
    EXPECT_TRUE(pendingKeys().contains("sortlast")) << "another tab's edit stays";
    EXPECT_TRUE(pendingKeys().contains("useStatusColoring"));
    EXPECT_FALSE(prefs.appearance()->bold_chk()->isChecked());

    // Made after the reset, so the stored style must have italic from this click and no bold from
    // the earlier one. Both go under the same key, styleMainWindow.
    prefs.appearance()->italic_chk()->click();
    prefs.okButton()->click();
    const auto style = context.settings->get("styleMainWindow").objectAs<TextAttributes>();
    ASSERT_TRUE(style);
    EXPECT_TRUE(style->italic);
    EXPECT_FALSE(style->bold);
}

TEST_F(WindowPrefsTest, TheButtonReadsFactoryDefaultsAllWhileOptionIsHeld) {
    WindowPrefs& prefs = openWindow();
    // An assertion, since the lines below take timer 0 and cannot go on without it.
    ASSERT_EQ(timers.count(), 1u);
    EXPECT_TRUE(timers.at(0).repeating);
    EXPECT_EQ(timers.at(0).periodMs, 250);
    EXPECT_EQ(prefs.factoryButton()->text(), "Factory Defaults");
    context.option = true;
    // Changing the flag alone does nothing to the caption; the window looks at the key each time
    // the timer fires. The test fires it by hand instead of waiting 250 milliseconds.
    timers.at(0).fire();
    EXPECT_EQ(prefs.factoryButton()->text(), "Factory Defaults-All");
    context.option = false;
    timers.at(0).fire();
    EXPECT_EQ(prefs.factoryButton()->text(), "Factory Defaults");
}

} // namespace
} // namespace pax::testing
