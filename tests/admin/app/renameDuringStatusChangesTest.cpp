// Status changes while the administrator renames a user: Ann (127.0.0.1, the administrator) and
// Ben (127.0.0.2, renamed while his status changes) run in the test process, Cal (127.0.0.3) as a
// program of his own. Every status mail Ann and Ben receive is written down with its author.

#include "net/TQmessage.h"
#include "net/TQreceiverClient.h"
#include "node/TQdestinationList.h"
#include "node/TQnode.h"
#include "node/nodeLayer.h"
#include "roster/PXTmessenger.h"
#include "roster/rosterData.h"
#include "tests/admin/app/ThreeProgramsFixture.h"
#include "tests/ui_main/app/ProgramInThisProcess.h"
#include "ui/main/windowMain.h"

#include <QDateTime>
#include <QTest>

namespace pax::testing {
namespace {

// Stands between a program's node and its messenger and writes down every status mail.
class StatusMailLog : public TQreceiverClient {
public:
    StatusMailLog(QString at, app& program, QStringList& lines)
        : m_at(std::move(at)), m_program(program), m_lines(lines) {}

    TQreceiverReply TQreceiverClientReceiveMessage(TQmessage& message, const QString& type,
                                                   bool isLocal, bool encrypted) override {
        const auto text = [&](const char* key) {
            return message.get(QString::fromLatin1(key)).toText();
        };
        if (text("VKctrlType") == QLatin1String("settingsByName")) {
            m_lines.append(QStringLiteral("%1 <- %2 (orig %3, id %4, date %5): %6 %7 @%8")
                               .arg(m_at, text("from"), text("orig"), text("id"), text("date"),
                                    text("PXTname"), text("PXTstatus"),
                                    text("PXTstatusNotesDate")));
        } else if (text("VKtype") == QLatin1String("ctrl")) {
            m_lines.append(QStringLiteral("%1 <- %2 (orig %3): %4 %5 %6")
                               .arg(m_at, text("from"), text("orig"), text("VKctrlType"),
                                    text("name"), text("nameNew")));
        }
        return m_program.messenger()->TQreceiverClientReceiveMessage(message, type, isLocal,
                                                                     encrypted);
    }

private:
    QString m_at;
    app& m_program;
    QStringList& m_lines;
};

// Ben's program runs in this process, so that his mail can be written down too.
class RenameDuringStatusChanges : public ThreeProgramsFixture {
protected:
    QString statusAt(const app& where, const QString& user) const {
        const auto entry = where.node()->destinationList()->destination(user);
        return entry ? entry->getData(rosterKeys::status) : QStringLiteral("(none)");
    }
    static QString statusIn(const Program& peer, const QString& user) {
        const auto entry = peer.entryInFile(user);
        return entry ? entry->getData(rosterKeys::status) : QStringLiteral("(none)");
    }

    ProgramInThisProcess benInHere{ben};
    QStringList lines;
};

// Ben changes his status while Ann renames him: the change he makes before the rename reaches
// him is written under his old name and arrives after the rename elsewhere.
TEST_F(RenameDuringStatusChanges, TheRenamedUserKeepsHisLatestStatusAndHisOldNameStaysGone) {
    start();
    app& benApp = benInHere.start(environment(), *program);
    cal.start();
    ASSERT_TRUE(cal.process().waitForStarted(10000));
    const auto annLog = std::make_shared<StatusMailLog>(QStringLiteral("Ann"), *program, lines);
    const auto benLog = std::make_shared<StatusMailLog>(QStringLiteral("Ben"), benApp, lines);
    program->node()->registerReceiverClient(annLog, QStringLiteral("msg"));
    benApp.node()->registerReceiverClient(benLog, QStringLiteral("msg"));
    // Everybody's first scan has ended and his news reached the others.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return statusAt(*program, "Ben") == "In" && statusAt(*program, "Cal") == "In" &&
                   statusIn(cal, "Ben") == "In";
        },
        60000));
    lines.append(QStringLiteral("--- the rename and the changes"));
    // The rename is dated by Ann's clock.
    clock.setUtcSeconds(QDateTime::currentSecsSinceEpoch());
    benApp.theMainWin()->sendStatus(QStringLiteral("Ben"), QStringLiteral("Out"), QString(), false);
    program->messenger()->sendControlMailChangeName(
        QStringLiteral("Ben"), QStringLiteral("Bert"),
        program->node()->destinationList()->getAllNamesAsList(QString()).toTextList());
    benApp.theMainWin()->sendStatus(QStringLiteral("Ben"), QStringLiteral("Vacation"), QString(),
                                    false);

    const auto settled = [&] {
        return benApp.node()->myname() == QLatin1String("Bert") &&
               statusAt(*program, "Bert") == "Vacation" && statusIn(cal, "Bert") == "Vacation";
    };
    EXPECT_TRUE(QTest::qWaitFor(settled, 30000)) << qPrintable(lines.join(u'\n'));
    // Whatever was still under way has arrived by now.
    QTest::qWait(2000);
    EXPECT_EQ(statusAt(*program, "Bert"), "Vacation");
    EXPECT_EQ(statusIn(cal, "Bert"), "Vacation");
    EXPECT_EQ(statusAt(*program, "Ben"), "(none)") << qPrintable(lines.join(u'\n'));
    EXPECT_EQ(statusIn(cal, "Ben"), "(none)");
    EXPECT_EQ(cal.process().state(), QProcess::Running);
}

} // namespace
} // namespace pax::testing
