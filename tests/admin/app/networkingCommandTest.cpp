/*
 * Chooses the Networking command in a program running in the test process and checks which window
 * comes up and what it shows. One test looks at edits that outlast a repeated command but not a
 * cancel, the other at a machine without Bonjour. Both go through choose, which runs the command
 * and returns the visible window or null.
 */
#include "net/TQserver.h"
#include "settings/VKnetworking.h"
#include "tests/admin/app/NetworkingDriver.h"
#include "tests/app/AppFixture.h"

#include <QLineEdit>
#include <QTest>

namespace pax::testing {
namespace {

// A Bonjour that the machine does not have: no browser can be made.
class MissingBonjour : public FakeBonjourAdapters {
public:
    std::shared_ptr<bonjourBrowser> makeBrowser(bonjourEvents&) override { return nullptr; }
};

class NetworkingCommandTest : public AppFixture {
protected:
    windowNetworking* choose() {
        program->_EditNetworking_Action();
        return shownNetworkingWindow();
    }
};

TEST_F(NetworkingCommandTest, TheCommandWhileOpenBringsTheSameWindowWithItsEdits) {
    start();
    windowNetworking* first = choose();
    ASSERT_TRUE(first);
    first->Bonjour_chk().click();
    first->listenPort_txt().setText(QStringLiteral("30000"));
    EXPECT_EQ(choose(), first);
    EXPECT_EQ(first->listenPort_txt().text(), "30000");
    // Two changes are pending, the Bonjour box and the port; the repeated command neither dropped
    // nor doubled them.
    EXPECT_EQ(first->changes().len(), 2);

    first->cancel_but().click();
    // Waits until the cancelled window is hidden, so that the next choose cannot return it.
    ASSERT_TRUE(QTest::qWaitFor([] { return !shownNetworkingWindow(); }, 5000));
    windowNetworking* next = choose();
    ASSERT_TRUE(next);
    EXPECT_EQ(next->listenPort_txt().text(), QString::number(port)) << "built again, edits gone";
    EXPECT_EQ(next->changes().len(), 0);
}

TEST_F(NetworkingCommandTest, WithoutBonjourOnTheMachineTheBoxIsDisabledAndShowsTheSetting) {
    // Saved before the program is built, so the box has a setting to show although Bonjour is
    // missing.
    VKnetworking(dataFolder()).setSave(QStringLiteral("useRendezvous"), Variant(true));
    MissingBonjour missing;
    // The program goes before the Bonjour it was given.
    struct endFirst {
        // Refers to the fixture's own pointer. Locals are destroyed in reverse order, so this one,
        // declared after missing, ends the program while missing still exists.
        std::unique_ptr<app>& program;
        ~endFirst() { program.reset(); }
    } end{program};
    appEnvironment made = environment();
    made.bonjour = &missing;
    program = std::make_unique<app>(made);
    program->Event_Open();
    program->server()->startBonjour(true);
    ASSERT_TRUE(program->server()->noBonjour());
    windowNetworking* window = choose();
    ASSERT_TRUE(window);
    EXPECT_FALSE(window->Bonjour_chk().isEnabled());
    EXPECT_TRUE(window->Bonjour_chk().isChecked());
}

} // namespace
} // namespace pax::testing
