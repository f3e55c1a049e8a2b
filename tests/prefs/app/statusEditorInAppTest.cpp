/*
 * Opens the status-choice editor of the running program and checks where an edited list ends up:
 * the settings clients, the user's own directory entry, the Status menu and, in the last test, two
 * peer nodes. StatusEditorInApp reads that state and logs changed keys through a client.
 * StatusEditorWithPeers adds the nodes, while ScriptedStatusEditor answers the nested dialog
 * directly so that no modal loop blocks the test. Edits stay inside the editor until OK publishes
 * them, and Cancel drops them.
 */
#include "app/Menu.h"
#include "app/appStatusEditor.h"
#include "controls/beeper.h"
#include "net/TQconnQueue.h"
#include "net/TQserver.h"
#include "node/TQdestinationList.h"
#include "node/TQnode.h"
#include "roster/HVstatus.h"
#include "roster/HVstatusList.h"
#include "roster/rosterData.h"
#include "settings/VKnetworking.h"
#include "storage/prefsClient.h"
#include "tests/app/AppFixture.h"
#include "tests/roster/RosterNodesOnLoopback.h"
#include "ui/prefs/WindowPreferencesOrdered.h"
#include "ui/prefs/orderedListTable.h"
#include "ui/prefs/statusEditorContext.h"
#include "ui/prefs/windowEditPreferencesStatus.h"

#include <QAction>
#include <QCoreApplication>
#include <QMenu>
#include <QPushButton>
#include <QTest>

namespace pax::testing {
namespace {

// Logs the key of each change it is told of, so a test can check both which setting was sent and
// how often.
class CountingClient : public prefsClient {
public:
    void prefChanged(const QString& key, const Variant&, const Variant&) override { keys << key; }
    QStringList keys;
};

// The program's own status-choice editor, as its menu command opens it.
class StatusEditorInApp : public AppFixture {
protected:
    void SetUp() override {
        start();
        program->statusList()->registerPrefClient(&client, HVstatusList::choicesKey);
    }
    // The client belongs to this derived fixture and is destroyed before the program held by the
    // base, so it has to be unregistered while both still exist.
    void TearDown() override { program->statusList()->unregisterPrefClientAll(&client); }

    WindowPreferencesOrdered* editor() const {
        // Gives null both when no editor is open and when the window is of another type.
        return dynamic_cast<WindowPreferencesOrdered*>(program->editStatusListWin());
    }
    // The Status menu's items as "text key", "-" for the separator.
    QStringList statusItems() const {
        QStringList out;
        for (const QAction* item :
             program->menuBar()->menu(QStringLiteral("StatusMenu"))->actions()) {
            // The first choice with its shortcut reads "In Ctrl+1", so one comparison covers the
            // order, the text and the numbering.
            out << (item->isSeparator() ? QStringLiteral("-")
                                        : item->text() + u' ' + item->shortcut().toString());
        }
        return out;
    }
    QString ownChoices() const {
        return program->node()
            ->destinationList()
            ->destination(names.name)
            ->getData(rosterKeys::choices);
    }
    static void runDeferredDeletes() {
        // A deleteLater takes effect only when its event is delivered, and these tests do not
        // return to an event loop. Sending the deferred deletes by hand destroys a closed editor
        // at once; pointers to it must not be used after this.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    CountingClient client;
};

TEST_F(StatusEditorInApp, OkPublishesTheNewOrderAndRebuildsTheMenus) {
    program->doEditStatusList();
    WindowPreferencesOrdered* first = editor();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->windowTitle(), QStringLiteral("Status Options"));
    EXPECT_TRUE(first->QRlist()->isColumnHidden(1));
    // The list starts as In, Out, Vacation. Row 2 moves up to give In, Vacation, Out, then
    // Vacation, In, Out; the second click works because the selection travels with the moved row.
    first->QRlist()->selectRow(2);
    first->up_but->click();
    first->up_but->click();
    program->doEditStatusList();
    EXPECT_EQ(editor(), first) << "a second request brings the same editor forward";

    first->OK_but->click();
    // Two moves give a single notification, since the clients hear of the list at OK and not at
    // each click.
    EXPECT_EQ(client.keys, QStringList({"choicesList"}));
    EXPECT_EQ(ownChoices(), QStringLiteral("Vacation;In;Out"));
    EXPECT_EQ(statusItems().mid(0, 3), QStringList({"Vacation Ctrl+1", "In Ctrl+2", "Out Ctrl+3"}));
    runDeferredDeletes();
    EXPECT_EQ(program->editStatusListWin(), nullptr);

    program->doEditStatusList();
    ASSERT_NE(editor(), nullptr);
    EXPECT_EQ(editor()->QRlist()->cellText(0, 0), QStringLiteral("Vacation"));
    // Row 0 is Vacation by now. Deleting it changes only the editor's table, so after Cancel the
    // published list must still begin with it.
    editor()->QRlist()->selectRow(0);
    editor()->Delete_but->click();
    editor()->Cancel_but->click();
    runDeferredDeletes();
    EXPECT_EQ(program->editStatusListWin(), nullptr);
    EXPECT_EQ(client.keys.size(), 1) << "Cancel sends nothing";
    EXPECT_EQ(ownChoices(), QStringLiteral("Vacation;In;Out"));
    EXPECT_EQ(statusItems().first(), QStringLiteral("Vacation Ctrl+1"));
}

TEST_F(StatusEditorInApp, DeletingEveryChoiceLeavesNoStatusInTheMenus) {
    program->doEditStatusList();
    ASSERT_NE(editor(), nullptr);
    // Row 0 is deleted each time because the rows below move up. The loop ends only if every click
    // really removes a row.
    while (editor()->QRlist()->rowCount() > 0) {
        editor()->QRlist()->selectRow(0);
        editor()->Delete_but->click();
    }
    editor()->OK_but->click();
    // An emptied list is reported as a null order, not as an order of length zero.
    EXPECT_EQ(program->statusList()->getOrder(), nullptr);
    EXPECT_EQ(ownChoices(), QString());
    // Only the separator and the two items after it remain, so the separator comes first.
    EXPECT_EQ(statusItems().size(), 3);
    EXPECT_EQ(statusItems().first(), QStringLiteral("-"));
}

// The program's status list and menus, with the Edit Status dialog answered by a name and the
// colour picker by a colour.
class ScriptedStatusEditor : public statusEditorContext, public colorChooser, public beeper {
public:
    explicit ScriptedStatusEditor(app& program) : m_program(program) {}
    std::shared_ptr<preferences> winStates() override { return m_program.winStates(); }
    HVstatusList& statusList() override { return *m_program.statusList(); }
    void statusMenusSetup() override { m_program.statusMenusSetup(); }
    void runModal(QDialog& dialog) override {
        // The cast is unchecked: the one dialog that may be passed here is the Edit Status window.
        // It is filled in and confirmed without being run, with OK last so that the name and
        // colour are already in place.
        auto& edit = static_cast<windowEditPreferencesStatus&>(dialog);
        QTest::keyClicks(edit.name, typed);
        edit.setColor_but->click();
        edit.OK_but->click();
    }
    // This object is its own colour chooser and beeper, so a click on the colour button ends in
    // chooseColor below.
    colorChooser& colors() override { return *this; }
    beeper& keyBeeper() override { return *this; }
    void beep() override {}
    // No alert is expected, so a refused name shows up as a failure carrying the message.
    void cautionAlert(const QString& message) override { ADD_FAILURE() << message.toStdString(); }
    bool chooseColor(QWidget*, const QString&, Color& color) override {
        // Returning true stands for a confirmed choice; the new status is later checked for this
        // very colour.
        color = Color{230, 120, 0};
        return true;
    }
    QString typed;

private:
    app& m_program;
};

// Ann's program beside Bob on 127.0.0.2 and Carl on 127.0.0.3, both available to her.
class StatusEditorWithPeers : public StatusEditorInApp {
protected:
    StatusEditorWithPeers() {
        // The constructor body runs before SetUp starts the program, so the setting is already
        // stored when the program comes up.
        VKnetworking(dataFolder()).setSave(QStringLiteral("useEncryption"), Variant(false));
    }
    void SetUp() override {
        StatusEditorInApp::SetUp();
        TQdestinationList& directory = *program->node()->destinationList();
        // Each side has to know the other: Ann's directory gets the peer, and the peer's gets Ann.
        // Bob and Carl are not introduced to each other.
        for (RosterNode* peer : {&bob, &carl}) {
            const QString name = peer->node->myname();
            directory.addTCPIP(
                name, peer == &bob ? QStringLiteral("127.0.0.2") : QStringLiteral("127.0.0.3"),
                true, {}, {}, {}, true);
            peer->node->destinationList()->addTCPIP(
                QStringLiteral("Ann"), QStringLiteral("127.0.0.1"), true, {}, {}, {}, true);
        }
    }
    void TearDown() override {
        const auto quiet = [](TQnode& node, TQserver& side) {
            return node.sendQ()->isEmpty() && side.receiveQ()->isEmpty();
        };
        // Waits until the send and receive queues of all three nodes are empty, so that messages
        // still under way do not run into the teardown. A timeout is reported, but the teardown
        // goes on.
        EXPECT_TRUE(eventually([&] {
            return quiet(*program->node(), *program->server()) && quiet(*bob.node, *bob.server) &&
                   quiet(*carl.node, *carl.server);
        }));
        StatusEditorInApp::TearDown();
    }

    // Declared before the two nodes because their initialisers take paths inside it.
    QTemporaryDir peersFolder;
    RosterNode bob{QStringLiteral("Bob"), 2, port, peersFolder.filePath(QStringLiteral("bob"))};
    RosterNode carl{QStringLiteral("Carl"), 3, port, peersFolder.filePath(QStringLiteral("carl"))};
};

TEST_F(StatusEditorWithPeers, TheNewOrderReachesEveryPeer) {
    auto context = std::make_shared<ScriptedStatusEditor>(*program);
    context->typed = QStringLiteral("Lunch");
    // Installed before the editor is opened, so that New finds the scripted answers in place of a
    // real dialog.
    installStatusListEditor(*program, context);
    program->doEditStatusList();
    ASSERT_NE(editor(), nullptr);
    editor()->QRlist()->selectRow(2);
    editor()->up_but->click();
    editor()->up_but->click();
    // Vacation is selected in row 0 at this point, yet the new choice goes to the end of the list.
    editor()->New_but->click();
    editor()->OK_but->click();

    const QString published = QStringLiteral("Vacation;In;Out;Lunch");
    EXPECT_EQ(ownChoices(), published);
    EXPECT_EQ(statusItems().mid(0, 4),
              QStringList({"Vacation Ctrl+1", "In Ctrl+2", "Out Ctrl+3", "Lunch Ctrl+4"}));
    // The local checks above hold as soon as OK returns, but the peers learn of the list over the
    // network and have to be waited for.
    EXPECT_TRUE(eventually([&] {
        return bob.roster(QStringLiteral("Ann"), rosterKeys::choices) == published &&
               carl.roster(QStringLiteral("Ann"), rosterKeys::choices) == published;
    }));
    const auto lunch = program->statusList()->get(QStringLiteral("Lunch")).objectAs<HVstatus>();
    ASSERT_TRUE(lunch);
    EXPECT_EQ(lunch->theColor, (Color{230, 120, 0}));
}

} // namespace
} // namespace pax::testing
