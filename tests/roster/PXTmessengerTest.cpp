#include "core/logger.h"
#include "net/TQmessage.h"
#include "node/TQdestination.h"
#include "node/TQdestinationList.h"
#include "roster/rosterData.h"
#include "tests/net/SocketFakes.h"
#include "tests/roster/RosterFixture.h"

#include <algorithm>

namespace pax {
namespace {

using testing::eventually;

const QStringList kShortFields = {"VKtype",    "VKctrlType", "PXTname",
                                  "PXTstatus", "PXTnotes",   "PXTstatusNotesDate"};
const QStringList kFullFields = {"PXTstatusChoices", "PXTDoNotProxyList", "PXTnewUsersNoProxy"};

// Oli's roster data set, his own entry available like Ben's and Cal's, and Dan known but off-line.
class RosterMailTest : public testing::RosterFixture {
protected:
    RosterMailTest() {
        const auto oli = entry(QStringLiteral("Oli"));
        oli->lastTimeSeenByMe = double(now());
        const std::pair<QString, QString> data[] = {
            {rosterKeys::status, "Out"},      {rosterKeys::notes, "back at 3"},
            {rosterKeys::date, "1700000000"}, {rosterKeys::choices, "In;Out;Vacation"},
            {rosterKeys::noProxy, "Cal"},     {rosterKeys::newUsers, "0"},
        };
        for (const auto& [key, value] : data) {
            oli->setData(key, value);
        }
        // Put in place unseen: meeting a new user would send Oli's full update.
        auto dan = std::make_shared<TQdestination>(
            QStringLiteral("Dan"), QString(), QStringLiteral("2.0.1"), QString(), double(now()));
        dan->TCPIPdest().setIpAddr(QStringLiteral("127.0.0.4"));
        dan->lastTimeSeenByMe = double(now());
        directory().set(dan->name, dan);
    }

    // The stored messages in the order they were made (ids count up).
    std::vector<std::shared_ptr<TQmessage>> storedInOrder() {
        QStringList ids;
        messenger->messageStore().keysAsStringList(ids);
        std::sort(ids.begin(), ids.end(), [](const QString& a, const QString& b) {
            return a.toLongLong() < b.toLongLong();
        });
        std::vector<std::shared_ptr<TQmessage>> mails;
        for (const QString& id : ids) {
            mails.push_back(messenger->messageStore().getM(id));
        }
        return mails;
    }
    // Sends a mail of the test's own after everything handed to the event loop before it, and
    // waits until it is stored: whatever was to be stored before it is stored by then.
    void flushSends() {
        messenger->sendAsync(QStringLiteral("marker"), QString(), {"Ben"}, nullptr, nullptr,
                             nullptr, 0);
        ASSERT_TRUE(
            eventually([&] { return messenger->messageStore().getM("marker") != nullptr; }));
        messenger->messageStore().deleteKey(QStringLiteral("marker"));
    }
};

TEST_F(RosterMailTest, AnUpdateGoesToEveryAvailableUserButTheLocalOne) {
    ASSERT_TRUE(directory().isAvailable(QStringLiteral("Oli")));
    const struct {
        const char* given;
        const char* name;
        bool full;
        QStringList values;
    } cases[] = {
        {"", "Oli", true, {"Out", "back at 3", "1700000000", "In;Out;Vacation", "Cal", "0"}},
        {"Oli", "Oli", false, {"Out", "back at 3", "1700000000"}},
        {"ben", "Ben", false, {"", "", ""}}, // known, no roster data yet
    };
    // Made in one go, within one tick: each keeps its own mail.
    for (const auto& c : cases) {
        roster->sendControlMailUpdateSettingByName(QString::fromLatin1(c.given));
    }
    // What the directory holds at the call is sent, not what it holds when the send runs.
    entry(QStringLiteral("Oli"))->setData(rosterKeys::status, QStringLiteral("In"));
    see(QStringLiteral("Dan"), QStringLiteral("127.0.0.4"));
    ASSERT_TRUE(eventually([&] { return messenger->messageStore().len() == 3; }));

    const auto mails = storedInOrder();
    for (std::size_t i = 0; i < mails.size(); ++i) {
        const auto& c = cases[i];
        const TQmessage& mail = *mails[i];
        const QString id = mail.get("id").toText();
        EXPECT_EQ(mail.get("VKtype").toText(), "ctrl");
        EXPECT_EQ(mail.get("VKctrlType").toText(), "settingsByName");
        EXPECT_EQ(mail.get("PXTname").toText(), c.name);
        EXPECT_EQ(mail.get("orig").toText(), "Oli");
        EXPECT_EQ(mail.get("text").toText(), "");
        QStringList values;
        for (const QString& key : kShortFields.mid(3) + kFullFields) {
            EXPECT_EQ(mail.defined(key), c.full || kShortFields.contains(key))
                << c.given << key.toStdString();
            if (mail.defined(key)) {
                values.append(mail.get(key).toText());
            }
        }
        EXPECT_EQ(values, c.values) << c.given;

        QStringList to = mail.get("to").toText().split(u';');
        to.sort();
        EXPECT_EQ(to, QStringList({"Ben", "Cal"})) << c.given;
        EXPECT_EQ(record(id)->folderAfterSend, 0);
        EXPECT_TRUE(expiry().contains(QStringLiteral("%1@%2/0").arg(id).arg(now() + 300)))
            << "given up after 300 s: " << expiry().join(u' ').toStdString();
    }
}

TEST_F(RosterMailTest, AnUnknownNameOrNobodyAvailableStoresAndSendsNothing) {
    roster->sendControlMailUpdateSettingByName(QStringLiteral("Zed"));
    for (const char* name : {"Ben", "Cal"}) {
        entry(QString::fromLatin1(name))->TCPIPdest().setAvailable(false);
    }
    roster->sendControlMailUpdateSettingByName(QString());
    roster->sendControlMailUpdateSettingByName(QStringLiteral("Oli"));
    flushSends();
    EXPECT_EQ(messenger->messageStore().len(), 0);
    EXPECT_TRUE(queued().isEmpty());
}

TEST_F(RosterMailTest, OnlyTheRosterMailHasTheShortReturnDelay) {
    roster->returnAfterDelta = 1000;
    for (const char* kind :
         {"settingsByName", "SETTINGSBYNAME", "", "settings", "delName", "settingsAdmin"}) {
        TQmessage message;
        if (*kind) {
            message.set(QStringLiteral("VKtype"), QStringLiteral("ctrl"));
            message.set(QStringLiteral("VKctrlType"), QString::fromLatin1(kind));
        }
        const bool roster =
            QString::fromLatin1(kind).compare("settingsByName", Qt::CaseInsensitive) == 0;
        EXPECT_EQ(this->roster->getReturnAfterDelta(message),
                  roster ? 300.0 : this->roster->TQmessengerServer::getReturnAfterDelta(message))
            << kind;
    }
}

TEST_F(RosterMailTest, TheRosterLineIsNameColonTabStatusAtEveryLoggingLevel) {
    net.setLevel(0);
    const struct {
        const char* status;
        const char* name;
        const char* line;
    } cases[] = {
        {"Out", "Ben", "Ben:\tOut"},
        {"", "Ben", "Ben:\t"},
        {"gone $n $s", "Ben", "Ben:\tgone $n $s"}, // only the template's places are filled
        {"Out", "B$s$n", "B$s$n:\tOut"},           // nor does a name refill them
        {"In\r\tforged", "Ben", "Ben:\tIn\\x0d\\x09forged"}, // a peer's text cannot add a line
    };
    for (const auto& c : cases) {
        roster->addLogEntry(QString::fromUtf8(c.status), QString::fromUtf8(c.name));
        const QString line =
            logger::formatLine(FakeClock().utcSeconds(), QString(), c.line) + u'\r';
        EXPECT_EQ(net.text().right(line.size()).toStdString(), line.toStdString());
    }
}

} // namespace
} // namespace pax
