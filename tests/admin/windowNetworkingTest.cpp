/*
 * Drives the network settings window through its own controls and checks three things: what it
 * shows, what it records in its working copy, and what reaches the stored settings. The context
 * lends the window its settings, directory and scripted answers, while a client registered for the
 * default keys writes each notification into the journal. A test stores its starting values, calls
 * show(), which clears the counters and the journal, and then clicks or types. Edits stay in
 * changes() until OK, so an empty journal and zero saves show that nothing was applied.
 */
#include "ui/admin/windowNetworking.h"

#include "core/aHash.h"
#include "settings/VKnetworking.h"
#include "tests/controls/CountingBeeper.h"
#include "tests/node/DirectoryFixture.h"
#include "tests/support/RecordingPrefsClient.h"
#include "ui/admin/windowNetworkingContext.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <functional>

namespace pax::testing {
namespace {

// Network settings that count their saves.
class countingNetworking : public VKnetworking {
public:
    explicit countingNetworking(const QString& folder) : VKnetworking(folder) {}
    // Counts before passing the call on, so a save that fails is counted as well.
    bool save() override {
        ++saves;
        return VKnetworking::save();
    }
    int saves = 0;
};

// The program as the window sees it: settings in a temporary folder, a directory, a subnet of
// the addresses starting "10.1.", alerts written down and the scan list editor answered by a
// script (none: Cancel).
class FakeNetworkingContext : public windowNetworkingContext {
public:
    explicit FakeNetworkingContext(const QString& folder)
        : settings(folder),
          states(std::make_shared<preferences>(folder, nullptr, QStringLiteral("states"),
                                               QStringLiteral("prefs"), QString())) {}

    VKnetworking& networking() override { return settings; }
    std::shared_ptr<preferences> winStates() override { return states; }
    std::shared_ptr<const screenSet> screens() override { return nullptr; }
    bool noBonjour() const override { return bonjourMissing; }
    const TQdestinationList* directory() const override { return users; }
    bool isAddressInMySubnet(const QString& address) const override {
        return address.startsWith(QStringLiteral("10.1."));
    }
    // Written as the type, a space and the message, such as "2 Invalid Port Number"; the third
    // argument is dropped.
    void showAlert(qint32 type, const QString& message, const QString&) override {
        alerts.append(QString::number(type) + u' ' + message);
    }
    // The closures capture this context, so it must outlive the editors that use them.
    windowIPscanningListSeams scanListSeams() override {
        windowIPscanningListSeams seams;
        seams.runModal = [this](windowIPscanningList& editor) {
            ++scanListRuns;
            if (onScanList) {
                onScanList(editor);
            } else {
                editor.cancel_but().click();
            }
        };
        // The address editor is confirmed untouched, so a new range keeps the values it was
        // offered with.
        seams.addressEditor.runModal = [](windowIPscanning& editor) { editor.ok_but().click(); };
        seams.listenPort = [] { return 23142; };
        seams.localAddress = [] { return QStringLiteral("10.1.2.7"); };
        // The same counter as keyBeeper(), so refusals in the editor and in the window add up in
        // one place.
        seams.refusalBeep = &beeps;
        return seams;
    }
    beeper& keyBeeper() override { return beeps; }

    countingNetworking settings;
    std::shared_ptr<preferences> states;
    bool bonjourMissing = false;
    // Not owned: it has to be set again whenever the fixture opens a new directory.
    const TQdestinationList* users = nullptr;
    QStringList alerts;
    int scanListRuns = 0;
    std::function<void(windowIPscanningList&)> onScanList;
    test::countingBeeper beeps;
};

// The scan list editor's answer: a new range at the local network's .1, the two numbers
// retyped, then OK.
void addRangeAndConfirm(windowIPscanningList& editor) {
    editor.new_but().click();
    editor.timeout().setText(QStringLiteral("5"));
    editor.maxConnections().setText(QStringLiteral("20"));
    editor.ok_but().click();
}

// Keeps the table's own order, which tests compare to see in what order keys were recorded.
QStringList keysOf(const hash& table) {
    QStringList keys;
    table.keysAsStringList(keys);
    return keys;
}

// Types key by key so the field's input handling runs, as setText would not do. The Backspace
// comes first so that an empty text still leaves the field empty, since keyClicks then sends
// nothing.
void retype(QLineEdit& field, const QString& text) {
    field.setFocus();
    field.selectAll();
    QTest::keyClick(&field, Qt::Key_Backspace);
    QTest::keyClicks(&field, text);
}

// The local user Oli with the window over a directory and settings of his own; every network
// key's notifications go into a journal as "client:key".
class WindowNetworkingTest : public DirectoryFixture {
protected:
    // Takes the keys to watch from getDefaults, so a key added to the defaults is watched without
    // a change here.
    WindowNetworkingTest() {
        open();
        directory->setDefault(true);
        context.users = directory.get();
        aHash defaults;
        context.settings.getDefaults(defaults);
        for (const QString& key : keysOf(defaults)) {
            registrations.push_back(context.settings.registerPrefClientScoped(&client, key));
        }
    }
    // The QPointer does not own the window, so one still open is deleted here, before the context
    // and client it works with are destroyed. After a close the pointer is null and the delete
    // does nothing.
    ~WindowNetworkingTest() override { delete window.data(); }

    // Resets the traces first, so saves and notifications caused by store() don't count. A window
    // that is still open is returned again instead of a new one, so tests that loop must close or
    // delete it between passes.
    windowNetworking& show() {
        context.settings.saves = 0;
        journal.clear();
        client.calls.clear();
        return windowNetworking::shared(window, context);
    }
    void store(const QString& key, const Variant& value) { context.settings.setSave(key, value); }
    // Waits until the window object is destroyed, not merely hidden, running the event loop
    // meanwhile; gives up after five seconds.
    bool closed() {
        return QTest::qWaitFor([&] { return window.isNull(); }, 5000);
    }

    FakeNetworkingContext context{folder.path()};
    QStringList journal;
    RecordingPrefsClient client{QStringLiteral("app"), &journal};
    // Declared after the context and the client, so the registrations are released before either
    // of them goes.
    std::vector<Registration> registrations;
    QPointer<windowNetworking> window;
};

const QString kTwoRanges = QStringLiteral("10.1.2.3-9:23142:t=Desk,10.1.3.1-1:23142:f=Lab");

// The stored values differ from the defaults where it matters, such as port 24500 against 23142,
// timeout 4 against 2 and 30 connections against 50, so a window that ignored the settings would
// fail.
TEST_F(WindowNetworkingTest, OpensWithTheStoredSettingsThePortSelectedAndNothingRecorded) {
    store("listenPort", qint32(24500));
    store("useUDPscan", false);
    store("IPscanningActive", true);
    store("IPscanningRangeList", kTwoRanges);
    store("IPscanningTimeout", qint32(4));
    store("IPscanningMaxConnections", qint32(30));
    store("useRendezvous", true);
    store("directToServer", true);
    windowNetworking& shown = show();

    EXPECT_EQ(shown.windowTitle(), "Networking");
    EXPECT_EQ(shown.size(), QSize(windowNetworking::kWidth, windowNetworking::kHeight));
    EXPECT_EQ(shown.listenPort_txt().text(), "24500");
    EXPECT_EQ(shown.listenPort_txt().selectedText(), "24500");
    EXPECT_FALSE(shown.useUDPscanning_chk().isChecked());
    EXPECT_TRUE(shown.useIPscanning_chk().isChecked());
    EXPECT_TRUE(shown.editScanList_but().isEnabled());
    EXPECT_TRUE(shown.Bonjour_chk().isChecked());
    EXPECT_TRUE(shown.Bonjour_chk().isEnabled());
    EXPECT_FALSE(shown.server_chk().isChecked());
    EXPECT_TRUE(shown.directToServer_chk().isChecked());
    EXPECT_TRUE(shown.directToServer_chk().isEnabled());
    EXPECT_EQ(shown.IPscanRangeList(), kTwoRanges);
    EXPECT_EQ(shown.IPscanTimeout(), 4);
    EXPECT_EQ(shown.IPscanMaxConn(), 30);
    // Filling the controls must not look like editing; otherwise an untouched OK would apply keys.
    EXPECT_EQ(shown.changes().len(), 0);
    EXPECT_EQ(context.scanListRuns, 0) << "setup's own tick opens no editor";
}

TEST_F(WindowNetworkingTest, TheServerBoxIsDisabledOnlyByAnotherServerInTheLocalSubnet) {
    struct Case {
        const char* name;
        bool serverOn;
        QString otherAddress;
        QString otherFlags;
        bool available;
        bool enabled;
        bool checked;
    };
    // The first row keeps the box enabled because this user's own server is already on and must be
    // possible to turn off. The second shows that a server counts even while it is off line.
    const Case cases[] = {
        {"server on, another in the subnet", true, "10.1.0.5", "s", true, true, true},
        {"another server in the subnet, off line", false, "10.1.0.5", "s", false, false, false},
        {"a server outside the subnet", false, "10.2.0.5", "s", true, true, false},
        {"a user in the subnet who is no server", false, "10.1.0.5", "", true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        open();
        directory->setDefault(true);
        // Each case begins with a fresh open(), so the context is pointed at the directory again.
        context.users = directory.get();
        directory->addTCPIP("Ann", c.otherAddress, c.available, QString(), "2.0.1", c.otherFlags,
                            true);
        store("server", c.serverOn);
        windowNetworking& shown = show();
        EXPECT_EQ(shown.server_chk().isEnabled(), c.enabled);
        EXPECT_EQ(shown.server_chk().isChecked(), c.checked);
        EXPECT_EQ(shown.directToServer_chk().isEnabled(), !c.checked);
        // Without this the next show() would return this case's window, set up from the old
        // values.
        delete window.data();
    }
}

TEST_F(WindowNetworkingTest, TheOwnEntryNeverCountsAsAServerInTheSubnet) {
    // An address under "10.1." and the "s" flag together would disable the box for another user's
    // entry. The own server setting is left off, so it can't be what keeps the box enabled.
    entry("Oli")->TCPIPdest().setIpAddr("10.1.0.2");
    entry("Oli")->flags = QStringLiteral("s");
    EXPECT_TRUE(show().server_chk().isEnabled());
}

TEST_F(WindowNetworkingTest, ClicksRecordTheirKeysAndKeepTheEnablingRules) {
    store("IPscanningRangeList", kTwoRanges);
    store("directToServer", true);
    windowNetworking& shown = show();

    shown.server_chk().click();
    EXPECT_FALSE(shown.directToServer_chk().isEnabled());
    EXPECT_TRUE(shown.directToServer_chk().isChecked()) << "keeps its value while disabled";
    shown.useIPscanning_chk().click();
    EXPECT_TRUE(shown.editScanList_but().isEnabled());
    EXPECT_EQ(context.scanListRuns, 0) << "a list is stored: nothing opens";
    // The second click unticks the box; the list is kept, so ticking it later needs no new entry.
    shown.useIPscanning_chk().click();
    EXPECT_FALSE(shown.editScanList_but().isEnabled());
    EXPECT_EQ(shown.IPscanRangeList(), kTwoRanges);
    shown.server_chk().click();
    EXPECT_TRUE(shown.directToServer_chk().isEnabled());
    shown.Bonjour_chk().click();
    shown.useUDPscanning_chk().click();
    shown.directToServer_chk().click();

    // Keys stand in the order of their first click: server and IPscanningActive were clicked twice
    // but appear once, at their first place.
    EXPECT_EQ(keysOf(shown.changes()), QStringList({"server", "IPscanningActive", "useRendezvous",
                                                    "useUDPscan", "directToServer"}));
    // Recorded as false although it is back at its starting value: a key once touched stays in the
    // working copy.
    EXPECT_FALSE(shown.changes().get("server").toBoolean());
    EXPECT_FALSE(shown.changes().get("IPscanningActive").toBoolean());
    EXPECT_TRUE(shown.changes().get("useRendezvous").toBoolean());
    EXPECT_FALSE(shown.changes().get("useUDPscan").toBoolean());
    EXPECT_FALSE(shown.changes().get("directToServer").toBoolean());
    EXPECT_TRUE(journal.isEmpty()) << "nothing applied before OK";
}

TEST_F(WindowNetworkingTest, TickingScanningWithAnEmptyListOpensTheEditorAtOnce) {
    windowNetworking& shown = show();
    shown.useIPscanning_chk().click();
    EXPECT_EQ(context.scanListRuns, 1);
    EXPECT_TRUE(shown.useIPscanning_chk().isChecked()) << "cancelled, the box stays ticked";
    EXPECT_TRUE(shown.changes().get("IPscanningActive").toBoolean());
    EXPECT_TRUE(shown.IPscanRangeList().isEmpty());
    // Cancelling records no list at all, rather than an empty one.
    EXPECT_TRUE(shown.changes().get("IPscanningRangeList").isNil());

    // Set only now, so that the first run above was answered with Cancel.
    context.onScanList = addRangeAndConfirm;
    shown.editScanList_but().click();
    EXPECT_EQ(context.scanListRuns, 2);
    EXPECT_TRUE(shown.IPscanRangeList().startsWith("10.1.2.1-1:23142:t"))
        << shown.IPscanRangeList().toStdString();
    EXPECT_EQ(shown.changes().get("IPscanningRangeList").toText(), shown.IPscanRangeList());
    EXPECT_EQ(shown.changes().get("IPscanningTimeout").toInteger(), 5);
    EXPECT_EQ(shown.changes().get("IPscanningMaxConnections").toInteger(), 20);
    EXPECT_EQ(shown.IPscanTimeout(), 5);
    EXPECT_EQ(shown.IPscanMaxConn(), 20);
}

TEST_F(WindowNetworkingTest, OkRefusesAPortOutsideTheBoundsAndAppliesNothing) {
    // 1023 and 65536 lie just outside the range. 4294968320 is 2^32 + 1024, which would pass as
    // 1024 if cut to 32 bits, and the last value overflows even 64 bits.
    for (const QString& port :
         {QStringLiteral("1023"), QStringLiteral("65536"), QString(), QStringLiteral("4294968320"),
          QStringLiteral("99999999999999999999")}) {
        SCOPED_TRACE(port.toStdString());
        windowNetworking& shown = show();
        shown.activateWindow();
        retype(shown.listenPort_txt(), port);
        // A valid edit waiting beside the bad port: the empty journal below shows that it was not
        // applied either.
        shown.Bonjour_chk().click();
        // Moves the focus away, so finding it on the port field afterwards proves that the refusal
        // put it there.
        shown.factory_but().setFocus();
        context.alerts.clear();
        shown.ok_but().click();
        EXPECT_EQ(context.alerts, QStringList({"2 Invalid Port Number"}));
        EXPECT_FALSE(window.isNull());
        EXPECT_EQ(shown.focusWidget(), &shown.listenPort_txt());
        EXPECT_EQ(shown.listenPort_txt().selectedText(), port);
        EXPECT_EQ(context.settings.saves, 0);
        EXPECT_TRUE(journal.isEmpty());
        // A refused OK leaves the window open, and the next pass needs a new one.
        delete window.data();
    }
}

TEST_F(WindowNetworkingTest, OkAppliesTheWorkingCopyInItsOrderAndSavesOnce) {
    // The lowest and highest ports accepted.
    for (const QString& port : {QStringLiteral("1024"), QStringLiteral("65535")}) {
        SCOPED_TRACE(port.toStdString());
        journal.clear();
        windowNetworking& shown = show();
        // Clicked before the port is typed, hence first in the journal. The first pass turns the
        // server on and the second turns it off again; both are changes.
        shown.server_chk().click();
        retype(shown.listenPort_txt(), port);
        shown.ok_but().click();
        EXPECT_TRUE(context.alerts.isEmpty());
        EXPECT_EQ(journal, QStringList({"app:server", "app:listenPort"}));
        EXPECT_EQ(context.settings.saves, 1);
        // A second settings object on the same folder shows that the value was written to disk,
        // not just held in memory.
        EXPECT_EQ(VKnetworking(folder.path()).get("listenPort").toInteger(), port.toInt());
        ASSERT_TRUE(closed());
    }
}

TEST_F(WindowNetworkingTest, AnUntouchedOkNotifiesNobodyButARetypedPortIsAppliedAgain) {
    show().ok_but().click();
    EXPECT_TRUE(journal.isEmpty());
    // OK saves once even when there is nothing to apply.
    EXPECT_EQ(context.settings.saves, 1);
    ASSERT_TRUE(closed());

    windowNetworking& shown = show();
    const QString stored = shown.listenPort_txt().text();
    // Clearing and typing the same digits still counts as an edit, so the key is applied with an
    // unchanged value.
    retype(shown.listenPort_txt(), stored);
    shown.ok_but().click();
    EXPECT_EQ(journal, QStringList({"app:listenPort"}));
    EXPECT_EQ(client.calls.back().newValue.toInteger(), stored.toInt());
}

TEST_F(WindowNetworkingTest, LettersNeverReachThePortOrTheWorkingCopy) {
    windowNetworking& shown = show();
    shown.activateWindow();
    shown.listenPort_txt().setFocus();
    // Drops the opening selection and puts the caret at the end, so an accepted letter would show
    // up after 23142.
    shown.listenPort_txt().end(false);
    QTest::keyClicks(&shown.listenPort_txt(), "x-");
    // One beep for each refused key, "x" and "-".
    EXPECT_EQ(context.beeps.beeps, 2);
    EXPECT_EQ(shown.listenPort_txt().text(), "23142");
    EXPECT_EQ(shown.changes().len(), 0);
}

TEST_F(WindowNetworkingTest, WithoutBonjourTheBoxIsDisabledButShowsTheSetting) {
    context.bonjourMissing = true;
    store("useRendezvous", true);
    windowNetworking& shown = show();
    EXPECT_FALSE(shown.Bonjour_chk().isEnabled());
    EXPECT_TRUE(shown.Bonjour_chk().isChecked());
}

TEST_F(WindowNetworkingTest, FactoryDefaultsShowTheDefaultsAndOnlyOkStoresEveryDefaultKey) {
    store("listenPort", qint32(24500));
    store("useUDPscan", false);
    store("IPscanningActive", true);
    store("IPscanningRangeList", kTwoRanges);
    store("server", true);
    // This key and the two after it get values of their own, so the final comparison can tell
    // whether OK really put the defaults back.
    store("netPass", QStringLiteral("our own phrase"));
    store("scheduleScan", true);
    store("maxHops", qint32(9));
    windowNetworking& shown = show();
    shown.factory_but().click();
    EXPECT_EQ(shown.listenPort_txt().text(), "23142");
    EXPECT_TRUE(shown.useUDPscanning_chk().isChecked());
    EXPECT_FALSE(shown.useIPscanning_chk().isChecked());
    EXPECT_FALSE(shown.editScanList_but().isEnabled());
    EXPECT_FALSE(shown.server_chk().isChecked());
    EXPECT_TRUE(shown.directToServer_chk().isEnabled());
    EXPECT_TRUE(shown.IPscanRangeList().isEmpty());
    EXPECT_EQ(shown.IPscanTimeout(), 2);
    EXPECT_EQ(shown.IPscanMaxConn(), 50);
    EXPECT_EQ(context.scanListRuns, 0);
    aHash defaults;
    context.settings.getDefaults(defaults);
    const QString builtInPhrase = defaults.get("netPass").toText();
    // Searches the line edits among all the window's descendants, so a field added later is
    // covered too.
    for (const QWidget* control : shown.findChildren<QWidget*>()) {
        const auto* line = qobject_cast<const QLineEdit*>(control);
        EXPECT_FALSE(line && line->text().contains(builtInPhrase)) << "the phrase is never shown";
    }

    shown.cancel_but().click();
    ASSERT_TRUE(closed());
    EXPECT_TRUE(journal.isEmpty());
    // Cancel must leave the stored phrase alone, although the defaults had already been loaded
    // into the window.
    EXPECT_EQ(VKnetworking(folder.path()).get("netPass").toText(), "our own phrase");

    show().factory_but().click();
    window->ok_but().click();
    // Each default key is notified, including those such as useRendezvous that were never stored
    // with another value.
    EXPECT_EQ(journal.size(), defaults.len());
    // Fixes the number as well, so adding or removing a default key has to be reflected here.
    EXPECT_EQ(journal.size(), 17);
    const VKnetworking stored(folder.path());
    for (const QString& key : keysOf(defaults)) {
        EXPECT_EQ(stored.get(key).toText(), defaults.get(key).toText()) << key.toStdString();
    }
}

TEST_F(WindowNetworkingTest, TheCloseBoxDropsTheEditsAndTheNextWindowShowsTheStoredSettings) {
    windowNetworking& shown = show();
    shown.Bonjour_chk().click();
    shown.close();
    ASSERT_TRUE(closed());
    EXPECT_TRUE(journal.isEmpty());
    EXPECT_EQ(context.settings.saves, 0);
    // The new window reads the settings again; the dropped tick is gone.
    EXPECT_FALSE(show().Bonjour_chk().isChecked());
}

TEST_F(WindowNetworkingTest, ReturnActsAsOkAndEscapeAsCancel) {
    windowNetworking& first = show();
    first.activateWindow();
    // Keyboard focus depends on an active window, so the test waits for it before sending keys.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&first));
    first.Bonjour_chk().click();
    // Sent to the port field, to show that the key works from inside an edit control too.
    QTest::keyClick(&first.listenPort_txt(), Qt::Key_Escape);
    ASSERT_TRUE(closed());
    EXPECT_EQ(context.settings.saves, 0);

    windowNetworking& second = show();
    second.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&second));
    second.Bonjour_chk().click();
    QTest::keyClick(&second.listenPort_txt(), Qt::Key_Return);
    ASSERT_TRUE(closed());
    EXPECT_EQ(journal, QStringList({"app:useRendezvous"}));
}

TEST_F(WindowNetworkingTest, AskingAgainBringsTheSameWindowWithItsEdits) {
    windowNetworking& first = show();
    first.Bonjour_chk().click();
    retype(first.listenPort_txt(), "30000");
    // Calls shared() directly because show() would also clear the traces.
    windowNetworking& again = windowNetworking::shared(window, context);
    EXPECT_EQ(&again, &first);
    EXPECT_TRUE(again.Bonjour_chk().isChecked());
    EXPECT_EQ(again.listenPort_txt().text(), "30000");
    // The Bonjour tick and the port: typing five digits leaves a single entry for its key.
    EXPECT_EQ(again.changes().len(), 2);
}

} // namespace
} // namespace pax::testing
