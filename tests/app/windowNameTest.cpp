/*
 * Tests the name dialog and the name rule behind it, inside a started program. startWithDialog
 * replaces the program's alert and its modal run of the dialog with hooks, so a test sets script
 * first, then starts the program or asks for a rename, and the script types and clicks while the
 * dialog is open. Alerts, beeps and the number of dialogs shown collect in the fixture for the
 * checks. On a first run the dialog comes up during Event_Open; with a stored name it waits for
 * _EditName_Action or askNameInDialog.
 */
#include "app/windowName.h"

#include "controls/beeper.h"
#include "node/TQdestinationList.h"
#include "node/TQnode.h"
#include "settings/userIdentity.h"
#include "tests/app/AppFixture.h"
#include "tests/controls/CountingBeeper.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>

namespace pax::testing {
namespace {

using test::countingBeeper;

// The defaulted comparison lets whole lists of alerts be checked at once, so a missing, extra or
// reordered alert shows up as well.
struct Alert {
    qint32 type;
    QString error;
    QString explanation;
    bool operator==(const Alert&) const = default;
};

const Alert kInUse{1, QStringLiteral("That name is already in use."),
                   QStringLiteral("Please choose a different name.")};
const Alert kTooLong{1, QStringLiteral("That name is too long."),
                     QStringLiteral("Names may be at most 63 characters long.")};
const Alert kInvalid{1, QStringLiteral("Invalid name."),
                     QStringLiteral("Names may only contain numbers, letters, and the following "
                                    "punctuation:  ,.'-( )")};

// The program with its own name dialog: alerts are written down and the dialog's modal run is
// the script a test gives.
class WindowNameTest : public AppFixture {
protected:
    // Both hooks must be in place before Event_Open, which on a first run already asks for the
    // name. The lambdas reach script and alerts through the fixture, so a test can swap script
    // between dialogs without starting the program again.
    app& startWithDialog(bool firstRun) {
        if (!firstRun) {
            userIdentity(dataFolder(), names); // "Ann" chose her name before
        }
        appEnvironment made = environment();
        made.names = nullptr;
        made.showAlert = [this](qint32 type, const QString& error, const QString& explanation) {
            alerts.append({type, error, explanation});
        };
        program = std::make_unique<app>(made);
        program->runNameDialog = [this](windowName& dialog) {
            ++shown;
            dialog.name().setBeeper(beeps);
            dialog.show(); // modal, as exec() shows it, without a loop of its own
            // Runs to its end before the hook returns, so the caller sees the dialog's outcome
            // right after it.
            script(dialog);
        };
        program->Event_Open();
        return *program;
    }
    void addBob() {
        program->node()->destinationList()->addTCPIP(
            QStringLiteral("Bob"), QStringLiteral("127.0.0.2"), false, {}, {}, {}, true);
    }
    // Goes through key events rather than setText, so the field's own handling of keys is
    // exercised: Ctrl+A and Backspace empty it, then the text is typed.
    static void retype(windowName& dialog, const QString& text) {
        QTest::keyClick(&dialog.name(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(&dialog.name(), Qt::Key_Backspace);
        QTest::keyClicks(&dialog.name(), text);
    }
    static void click(QPushButton& button) { QTest::mouseClick(&button, Qt::LeftButton); }

    std::function<void(windowName&)> script = [](windowName&) {};
    QList<Alert> alerts;
    countingBeeper beeps;
    int shown = 0;
};

TEST_F(WindowNameTest, TheNameRule) {
    app& program = startWithDialog(false);
    addBob();
    struct Case {
        QString name;
        std::optional<Alert> refused;
    };
    const Case cases[] = {
        {QStringLiteral("Mary-Jo O'Neil (2), Jr."), {}},
        {QStringLiteral("   "), {}},
        {QStringLiteral("ANN"), {}}, // the own name in other capitals
        {QStringLiteral("ann"), {}},
        {QStringLiteral("Zo\u00eb"), kInvalid},
        {QStringLiteral("Ann\tB"), kInvalid},
        {QStringLiteral("a/b"), kInvalid},
        {QStringLiteral("Ann\nB"), kInvalid},
        {QStringLiteral("Bob"), kInUse},
        {QStringLiteral("bOB"), kInUse},
        {QStringLiteral("BOB"), kInUse},
        {QString(63, u'x'), {}},
        {QString(64, u'x'), kTooLong},
        {QString(299, u'x'), kTooLong},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        alerts.clear();
        // An empty refused means the name is accepted. The length limit is inclusive: 63
        // characters pass and 64 give kTooLong.
        EXPECT_EQ(program.validateName(c.name, true), !c.refused);
        EXPECT_EQ(alerts, c.refused ? QList<Alert>{*c.refused} : QList<Alert>{});
    }
    // The last case, 299 characters long, left one alert in the list, so a count still at 1 shows
    // that this refusal added none.
    EXPECT_FALSE(program.validateName(QStringLiteral("a/b"), false));
    EXPECT_EQ(alerts.size(), 1) << "no alert without showAlert";
}

// No node yet: only the characters count, and whatever is confirmed is the new name.
TEST_F(WindowNameTest, TheFirstRunAsksInTheWelcomeDialog) {
    script = [this](windowName& dialog) {
        EXPECT_EQ(dialog.windowTitle(), "Welcome");
        EXPECT_TRUE(dialog.isModal());
        EXPECT_EQ(dialog.size(), QSize(299, 153));
        EXPECT_TRUE(dialog.logo().isVisible());
        EXPECT_FALSE(dialog.logo().pixmap().isNull()) << "the logo from the bundle";
        EXPECT_EQ(dialog.welcomeText().text(), "Welcome to Paxtell!");
        EXPECT_TRUE(dialog.welcomeText().isVisible());
        EXPECT_EQ(dialog.name().geometry(), QRect(90, 78, 190, 22));
        EXPECT_EQ(dialog.okButton().geometry(), QRect(211, 113, 69, 20));
        EXPECT_TRUE(dialog.okButton().isDefault());
        retype(dialog, QStringLiteral("Bob/"));
        click(dialog.okButton());
        EXPECT_EQ(alerts, QList<Alert>{kInvalid});
        EXPECT_TRUE(dialog.isVisible()) << "a refused name stays as typed";
        EXPECT_EQ(dialog.name().text(), "Bob/");
        // Takes off the slash, leaving "Bob", which the second OK accepts.
        QTest::keyClick(&dialog.name(), Qt::Key_Backspace);
        click(dialog.okButton());
    };
    app& program = startWithDialog(true);
    ASSERT_FALSE(program.quitRequested());
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(program.node()->myname(), "Bob");
}

TEST_F(WindowNameTest, CancellingTheWelcomeEndsTheStart) {
    script = [](windowName& dialog) { click(dialog.cancelButton()); };
    app& program = startWithDialog(true);
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(program.quitRequested());
    EXPECT_FALSE(program.node());
}

// The Name command in the running program, whose menu bar holds the same Ctrl keys: the field
// itself must answer them while the dialog is modal.
TEST_F(WindowNameTest, RenameModeRaisesTheControlsAndEditsInsideTheModalDialog) {
    app& program = startWithDialog(false);
    addBob();
    script = [this](windowName& dialog) {
        EXPECT_EQ(dialog.windowTitle(), "Change Name");
        EXPECT_EQ(QApplication::activeModalWidget(), &dialog);
        EXPECT_EQ(dialog.size(), QSize(299, 82));
        EXPECT_FALSE(dialog.logo().isVisible());
        EXPECT_FALSE(dialog.welcomeText().isVisible());
        EXPECT_EQ(dialog.name().geometry(), QRect(90, 7, 190, 22));
        EXPECT_EQ(dialog.nameLabel().geometry(), QRect(-4, 8, 89, 20));
        EXPECT_EQ(dialog.okButton().geometry(), QRect(211, 42, 69, 20));
        EXPECT_EQ(dialog.cancelButton().geometry(), QRect(130, 42, 69, 20));
        EXPECT_EQ(dialog.name().selectedText(), "Ann");

        QTest::keyClicks(&dialog.name(), QStringLiteral("bob")); // replaces the selection
        // "bob" differs from the peer "Bob" in capitals alone, which still counts as in use; the
        // dialog stays open with the typed text.
        click(dialog.okButton());
        EXPECT_EQ(alerts, QList<Alert>{kInUse});
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ(dialog.name().text(), "bob");

        QTest::keyClick(&dialog.name(), Qt::Key_A, Qt::ControlModifier);
        EXPECT_EQ(dialog.name().selectedText(), "bob");
        // Six keys, of which the field drops ; and | with a beep each, leaving "Anne" in place of
        // the selected "bob".
        QTest::keyClicks(&dialog.name(), QStringLiteral("An;n|e"));
        EXPECT_EQ(dialog.name().text(), "Anne");
        EXPECT_EQ(beeps.beeps, 2) << "; and | cannot be typed";
        // One undo takes back all four typed letters and restores the text they replaced;
        // Ctrl+Shift+Z redoes them in one step.
        QTest::keyClick(&dialog.name(), Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(dialog.name().text(), "bob");
        QTest::keyClick(&dialog.name(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        EXPECT_EQ(dialog.name().text(), "Anne");
        click(dialog.okButton());
        EXPECT_FALSE(dialog.isVisible());
    };
    // The action returns false even when the name was changed; the new name is read from the node.
    EXPECT_FALSE(program._EditName_Action());
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(program.node()->myname(), "Anne");
}

TEST_F(WindowNameTest, NothingChangesWithoutANewConfirmedName) {
    app& program = startWithDialog(false);
    // Three ways to end without a new name: OK on the unchanged text, then Cancel and Escape after
    // typing another. In each, askNameInDialog must return false and leave the caller's string
    // alone.
    const std::function<void(windowName&)> endings[] = {
        [](windowName& dialog) { click(dialog.okButton()); }, // "Ann" as it stood
        [](windowName& dialog) {
            retype(dialog, QStringLiteral("Zed"));
            click(dialog.cancelButton());
        },
        [](windowName& dialog) {
            retype(dialog, QStringLiteral("Zed"));
            QTest::keyClick(&dialog, Qt::Key_Escape);
        },
    };
    for (const auto& ending : endings) {
        script = ending;
        QString name = QStringLiteral("Ann");
        EXPECT_FALSE(program.askNameInDialog(name, QStringLiteral("Change Name")));
        EXPECT_EQ(name, "Ann");
    }
    script = [](windowName& dialog) {
        // The name comes up selected, so one Backspace empties the field, and OK goes off until
        // something is typed.
        QTest::keyClick(&dialog.name(), Qt::Key_Backspace);
        EXPECT_FALSE(dialog.okButton().isEnabled()) << "never an empty name";
        QTest::keyClicks(&dialog.name(), QStringLiteral("ANN"));
        EXPECT_TRUE(dialog.okButton().isEnabled());
        QTest::keyClick(&dialog.name(), Qt::Key_Return); // OK is the default button
    };
    QString name = QStringLiteral("Ann");
    EXPECT_TRUE(program.askNameInDialog(name, QStringLiteral("Change Name")));
    EXPECT_EQ(name, "ANN") << "other capitals are a new name";
    // askNameInDialog hands the name back through its argument and does not rename the node
    // itself.
    EXPECT_EQ(program.node()->myname(), "Ann");
    EXPECT_TRUE(alerts.isEmpty());
}

} // namespace
} // namespace pax::testing
