// The status-choice editor of the program in this process, with two whole programs beside it
// on 127.0.0.2 and 127.0.0.3 of the test namespace.

#include "app/Menu.h"
#include "app/appStatusEditor.h"
#include "messenger/messengerLayer.h"
#include "node/TQdestination.h"
#include "node/TQdestinationList.h"
#include "node/TQnode.h"
#include "roster/rosterData.h"
#include "roster/scanStarter.h"
#include "settings/VKnetworking.h"
#include "tests/app/AppFixture.h"
#include "tests/app/ProgramOnLoopback.h"
#include "ui/prefs/WindowPreferencesOrdered.h"
#include "ui/prefs/orderedListTable.h"
#include "ui/prefs/statusEditorContext.h"
#include "ui/prefs/windowEditPreferencesStatus.h"

#include <QAction>
#include <QMenu>
#include <QPushButton>
#include <QTcpSocket>
#include <QTest>

namespace pax::testing {
namespace {

// The program's own editor services, with the Edit Status dialog answered by a typed name.
class TypedNameEditor : public statusEditorContext {
public:
    // Wraps the program's real context and passes most calls on to it; only the modal dialog and
    // the alert are replaced. The real one is made here and kept for as long as the editor may ask
    // for it.
    TypedNameEditor(app& program, const QString& typed)
        : m_real(makeStatusEditorContext(program)), m_typed(typed) {}
    std::shared_ptr<preferences> winStates() override { return m_real->winStates(); }
    HVstatusList& statusList() override { return m_real->statusList(); }
    void statusMenusSetup() override { m_real->statusMenusSetup(); }
    void cautionAlert(const QString& message) override { ADD_FAILURE() << message.toStdString(); }
    void runModal(QDialog& dialog) override {
        // Types the name and confirms without running the dialog, which would block the test. The
        // cast is unchecked, so no other dialog may come through here.
        auto& edit = static_cast<windowEditPreferencesStatus&>(dialog);
        QTest::keyClicks(edit.name, m_typed);
        edit.OK_but->click();
    }
    colorChooser& colors() override { return m_real->colors(); }
    beeper& keyBeeper() override { return m_real->keyBeeper(); }

private:
    std::shared_ptr<statusEditorContext> m_real;
    QString m_typed;
};

struct User {
    QString name;
    QString address;
};

// Settings the program reads at start: no UDP hello, no Bonjour, and a directory naming users.
void prepareHome(const QString& dataFolder, const QString& directoryFile, const QString& scratch,
                 const QList<User>& users) {
    // Must be called before the program that owns the folder starts, since these values are read
    // at start. setSave writes each one out straight away.
    VKnetworking networking(dataFolder);
    networking.setSave(QStringLiteral("useUDPscan"), Variant(false));
    networking.setSave(QStringLiteral("useRendezvous"), Variant(false));
    // The side folders go to scratch, so that preparing a directory leaves only the directory file
    // itself in the program's home.
    TQdestinationList directory(directoryFile, QDir(scratch).filePath(QStringLiteral("dn")),
                                QDir(scratch).filePath(QStringLiteral("notes")), nullptr);
    for (const User& user : users) {
        directory.addTCPIP(user.name, user.address, true, {}, {}, {}, true);
    }
    directory.save();
}

bool listening(const QString& address, quint16 port) {
    QTcpSocket probe;
    probe.connectToHost(address, port);
    // One attempt that blocks for at most half a second and gives false on refusal or timeout, so
    // callers poll it. The probe connection closes when the function returns.
    return probe.waitForConnected(500);
}

// What a program's directory file holds as user's status choices.
QString choicesIn(const Program& program, const QString& user, const QString& scratch) {
    // A missing file, like a user without an entry, gives an empty string, so a poll started
    // before the first save simply goes on waiting.
    if (!QFileInfo::exists(program.directoryFile())) {
        return {};
    }
    // A new list is loaded from disk on each call. That way the answer is what the other process
    // has saved by now, not something remembered from an earlier poll.
    TQdestinationList directory(program.directoryFile(),
                                QDir(scratch).filePath(QStringLiteral("dn")),
                                QDir(scratch).filePath(QStringLiteral("notes")), nullptr);
    const auto entry = directory.destination(user);
    return entry ? entry->getData(rosterKeys::choices) : QString();
}

class StatusEditorWithPrograms : public AppFixture {
protected:
    const QList<User> everyone{{QStringLiteral("Ann"), QStringLiteral("127.0.0.1")},
                               {QStringLiteral("Bob"), QStringLiteral("127.0.0.2")},
                               {QStringLiteral("Carl"), QStringLiteral("127.0.0.3")}};

    // The programs' identities are made here, which needs the node layer.
    bool nodeLayerReady = (initializeMessengerLayer(nullptr), true);
    // The order of these members matters: the node layer above comes first, then the folders, then
    // the programs, which take their paths from homes.
    QTemporaryDir homes;
    QTemporaryDir scratch;
    Program bob{QStringLiteral("Bob"), 2, port, homes.path()};
    Program carl{QStringLiteral("Carl"), 3, port, homes.path()};

    WindowPreferencesOrdered* editor() const {
        return dynamic_cast<WindowPreferencesOrdered*>(program->editStatusListWin());
    }
    // The program in this process runs on hand-fired timers: its first network scan, due a
    // second after the start, runs when the test says.
    void runFirstScan() {
        for (std::size_t i = 0; i < timers.count(); ++i) {
            // Three tests single out the scan: it must be armed, fire once, and have the scan's
            // delay as its period. Other timers stay untouched. Counting by index with count()
            // read again on each pass keeps the loop valid if a callback adds a timer.
            if (timers.at(i).armed && !timers.at(i).repeating &&
                timers.at(i).periodMs == scanStarter::delay) {
                timers.at(i).fire();
            }
        }
    }
    QStringList statusMenuTexts() const {
        QStringList out;
        for (const QAction* item :
             program->menuBar()->menu(QStringLiteral("StatusMenu"))->actions()) {
            out << item->text();
        }
        return out;
    }
};

TEST_F(StatusEditorWithPrograms, TheNewOrderReachesBothProgramsDirectories) {
    for (Program* peer : {&bob, &carl}) {
        // Both peers get the full directory, their own names included, and it has to be on disk
        // before start().
        prepareHome(peer->dataFolder(), peer->directoryFile(), scratch.path(), everyone);
        peer->start();
        ASSERT_TRUE(peer->process().waitForStarted(10000));
    }
    // This program begins with no users in its directory; Bob and Carl are added after start().
    prepareHome(dataFolder(), QDir(storageFolder()).filePath(QStringLiteral("Paxtell 2 users")),
                scratch.path(), {});
    start();
    // Seen as sightings once running: a start marks every directory entry unavailable.
    for (const User& peer : everyone.mid(1)) {
        program->node()->destinationList()->addTCPIP(peer.name, peer.address, true, {}, {}, {},
                                                     true);
    }
    for (const Program* peer : {&bob, &carl}) {
        // Starting a process does not mean its server is up. The scan below runs once, so both
        // ports must accept connections first.
        ASSERT_TRUE(QTest::qWaitFor([&] { return listening(peer->address(), port); }, 30000))
            << peer->address().toStdString();
    }

    runFirstScan();
    const QString before = QStringLiteral("In;Out;Vacation");
    // Waiting for the old list on disk proves that both peers already know Ann. The later match
    // can then only come from the edit, not from a first exchange.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return choicesIn(bob, QStringLiteral("Ann"), scratch.path()) == before &&
                   choicesIn(carl, QStringLiteral("Ann"), scratch.path()) == before;
        },
        30000));

    installStatusListEditor(*program,
                            std::make_shared<TypedNameEditor>(*program, QStringLiteral("Lunch")));
    program->doEditStatusList();
    ASSERT_NE(editor(), nullptr);
    // Moves Vacation from row 2 to row 0 in two steps, then adds Lunch at the end, all published
    // by the single OK.
    editor()->QRlist()->selectRow(2);
    editor()->up_but->click();
    editor()->up_but->click();
    editor()->New_but->click();
    editor()->OK_but->click();

    const QString published = QStringLiteral("Vacation;In;Out;Lunch");
    EXPECT_EQ(statusMenuTexts().mid(0, 4), QStringList({"Vacation", "In", "Out", "Lunch"}));
    // The files are read again for the message only when the wait has failed, so it shows what
    // each peer held at that moment.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return choicesIn(bob, QStringLiteral("Ann"), scratch.path()) == published &&
                   choicesIn(carl, QStringLiteral("Ann"), scratch.path()) == published;
        },
        30000))
        << "Bob has " << choicesIn(bob, QStringLiteral("Ann"), scratch.path()).toStdString()
        << ", Carl has " << choicesIn(carl, QStringLiteral("Ann"), scratch.path()).toStdString();
    // A peer could save the list and then crash, which the file alone would not reveal.
    EXPECT_EQ(bob.process().state(), QProcess::Running);
    EXPECT_EQ(carl.process().state(), QProcess::Running);
}

} // namespace
} // namespace pax::testing
