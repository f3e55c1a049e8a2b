/*
 * Tests how a messenger server answers requests for its settings and how it applies sets that
 * arrive by mail. The fixture puts two preference stores over prepared defaults, registers
 * recording clients on them and hands both stores to the server, so that one journal shows in
 * which order main keys, network keys and the directory changed. Requests go straight to the
 * handler or arrive as mail, and the answer is read back from the message store. Received sets
 * enter through the server's receive call or through the node, and whether they came encrypted or
 * locally decides which network keys may change.
 */
#include "net/TQbodyParser.h"
#include "net/TQencryptionHeader.h"
#include "net/TQencryptionStandard.h"
#include "storage/preferences.h"
#include "tests/messenger/NameListFixture.h"
#include "tests/support/RecordingPrefsClient.h"

#include <stdexcept>

namespace pax {
namespace {

using testing::Listed;

// Serves as the stored pass phrase and as the text searched for in the network log, so a leaked
// value would be found there.
const char* const kPhrase = "workgroup secret";

// The messenger with its two settings stores, whose every change is written to one journal.
class SettingsTest : public testing::NameListFixture {
protected:
    SettingsTest() {
        mainDefaults.set(QStringLiteral("logLevel"), qint32(4));
        mainDefaults.set(QStringLiteral("sendSound"), QStringLiteral("Tink"));
        for (const auto& [key, value] : std::initializer_list<std::pair<const char*, Variant>>{
                 {"maxHops", qint32(5)},
                 {"netPass", QString::fromLatin1(kPhrase)},
                 {"useEncryption", true},
                 {"routing", QString()},
                 {"listenPort", qint32(23142)},
                 {"server", false}}) {
            netDefaults.set(QString::fromLatin1(key), value);
        }
        // Each store is given the address of its defaults, so the two hashes are filled before
        // this point and declared ahead of the stores.
        mainStore = std::make_unique<preferences>(folder.path(), &mainDefaults,
                                                  QStringLiteral("preferences"),
                                                  QStringLiteral("prefs"), QString());
        netStore =
            std::make_unique<preferences>(folder.path(), &netDefaults, QStringLiteral("networking"),
                                          QStringLiteral("prefs"), QString());
        // "newKey" has no default but is watched as well, so a key that a received set creates
        // also reaches the journal. "webSite" is not watched, and its test has to ask the store
        // instead.
        for (const char* key : {"logLevel", "sendSound", "newKey"}) {
            registrations.push_back(
                mainStore->registerPrefClientScoped(&mainClient, QString::fromLatin1(key)));
        }
        // Watching the whole network set makes silence meaningful: a key missing from the journal
        // was not changed.
        netDefaults.keysAsStringList(netKeys);
        for (const QString& key : netKeys) {
            registrations.push_back(netStore->registerPrefClientScoped(&netClient, key));
        }
        // The server writes its directory entry to the same list as the clients, which makes the
        // order across both stores and the directory comparable.
        server->setSettingsStores(mainStore.get(), netStore.get());
        server->journal = &journal;
    }

    // A changed network set: every key of the store with another value.
    std::shared_ptr<aHash> netChanges() const {
        auto set = std::make_shared<aHash>();
        set->set(QStringLiteral("maxHops"), qint32(3));
        set->set(QStringLiteral("netPass"), QStringLiteral("stolen"));
        set->set(QStringLiteral("useEncryption"), false);
        set->set(QStringLiteral("routing"), QStringLiteral("Sam:1"));
        set->set(QStringLiteral("listenPort"), qint32(1));
        set->set(QStringLiteral("server"), true);
        return set;
    }
    QString netValue(const char* key) const {
        return netStore->get(QString::fromLatin1(key)).toText();
    }
    // Returns only the keys of the answer, in their order. The handler fills the dictionary and
    // mails nothing itself, so calls made here do not disturb sentMail().
    QStringList answerTo(const QString& request) {
        Dictionary answer;
        server->handleControlMailSettingsRequest(request, answer);
        return answer.keys();
    }
    // The one stored outgoing mail.
    std::shared_ptr<TQmessage> sentMail() {
        // The answer may be stored after the call that caused it has returned, hence the wait. A
        // null result means the store never settled on exactly one message.
        if (!testing::eventually([&] { return messenger->messageStore().len() == 1; })) {
            return nullptr;
        }
        QStringList ids;
        messenger->messageStore().keysAsStringList(ids);
        return messenger->messageStore().getM(ids.front());
    }
    static aHash decodedList(const TQmessage& mail) {
        aHash list;
        // The CRLF coding is the outer layer and has to come off before the text can be read as a
        // serialized hash.
        hashStuff::unserializeHash(list, CRLFstuff::CRLFdecoder(mail.get("VKnameList").toText()));
        return list;
    }

    aHash mainDefaults;
    aHash netDefaults;
    QStringList netKeys;
    std::unique_ptr<preferences> mainStore;
    std::unique_ptr<preferences> netStore;
    QStringList journal;
    RecordingPrefsClient mainClient{QStringLiteral("main"), &journal};
    RecordingPrefsClient netClient{QStringLiteral("network"), &journal};
    // Declared last and so destroyed first: the registrations end while the clients, the stores
    // and the journal still exist.
    std::vector<Registration> registrations;
};

// --- requests
// -------------------------------------------------------------------------------------

TEST_F(SettingsTest, RequestsAreAnsweredWithTheNameListAlone) {
    // The "+" form adds a second key that marks the list as one to merge. Names match in either
    // case, and an empty request gives an empty answer. In the fourth case the two refused names
    // cost one log line each, yet the list between them is still answered.
    const struct {
        const char* request;
        QStringList answer;
        int refusals; // lines for the main and network settings
    } cases[] = {
        {"VKnameList+", {"VKnameList", "VKnameList+"}, 0},
        {"vknamelist", {"VKnameList"}, 0},
        {"", {}, 0},
        {"VKnet VKnameList VKprefs", {"VKnameList"}, 2},
        {"VKprefs", {}, 1},
    };
    for (const auto& c : cases) {
        // The log keeps growing through the loop, so a case is judged by the difference: one that
        // starts at 2 and refuses one name must end at 3.
        const qsizetype before = net.text().count("is not answered");
        EXPECT_EQ(answerTo(QString::fromLatin1(c.request)), c.answer) << c.request;
        EXPECT_EQ(net.text().count("is not answered") - before, c.refusals) << c.request;
    }
    EXPECT_FALSE(net.text().contains(kPhrase));
}

TEST_F(SettingsTest, ARequestForTheListGetsTheWholeDirectoryBackToItsAuthor) {
    auto request = settingsMail(QStringLiteral("Ben"), {});
    // These three keys turn the mail into a request. The ID "q7" has to come back unchanged in the
    // answer.
    request->set(QStringLiteral("VKctrlType"), QStringLiteral("reqSettings"));
    request->set(QStringLiteral("VKreqSettings"), QStringLiteral("VKnameList+"));
    request->set(QStringLiteral("VKreqSettingsID"), QStringLiteral("q7"));
    EXPECT_EQ(receiveHere(*request), "");

    const auto answer = sentMail();
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(answer->get("to").toText(), "Ben");
    EXPECT_EQ(answer->get("VKctrlType").toText(), "settings");
    EXPECT_EQ(answer->get("VKreqSettingsID").toText(), "q7");
    EXPECT_TRUE(answer->get("VKnameList+").toBoolean());
    QStringList listed;
    decodedList(*answer).keysAsStringList(listed);
    // The comparison includes the order, so the decoded list must hold the same users in the same
    // sequence as the directory.
    EXPECT_EQ(listed, names());
}

TEST_F(SettingsTest, AListTooLongForOneLineIsCutWhenMergedAndWithheldWhenReplacing) {
    for (int i = 0; i < 40; ++i) {
        see(QStringLiteral("User%1").arg(i), QStringLiteral("127.0.2.%1").arg(i));
    }
    // Chosen so that the 40 added users do not fit while a few still do, which the bounds on the
    // count below confirm.
    server->nameListLineLimit = 2000;
    // A replacing list stands for the whole directory, so a shortened one would make the receiver
    // lose users. The key is therefore left out altogether.
    EXPECT_EQ(answerTo(QStringLiteral("VKnameList")), QStringList{});
    EXPECT_TRUE(net.text().contains("A replacing name list is not sent"));

    Dictionary answer;
    server->handleControlMailSettingsRequest(QStringLiteral("VKnameList+"), answer);
    server->sendControlMailSettings(answer, {"Ben"}, QString(), false);
    const auto mail = sentMail();
    ASSERT_NE(mail, nullptr);
    // The log must account for the difference: with 44 users in the directory and 30 listed, it
    // would say that 14 are left out.
    const qsizetype listed = decodedList(*mail).len();
    EXPECT_GT(listed, 3);
    EXPECT_LT(listed, directory().len());
    EXPECT_TRUE(
        net.text().contains(QStringLiteral("leaves out %1 users").arg(directory().len() - listed)));

    // A peer whose lines may be no longer takes it whole.
    TQmessage taken;
    // The parser gets the same 2000 as the sender, so a line cut without regard to what the
    // receiver counts would fail here.
    TQbodyParser parser(taken, folder.path(), context.clock(), TQbodyLimits{2000});
    parser.append(wire(*mail));
    EXPECT_EQ(parser.parse(), TQbodyParser::Result::End) << parser.error().toStdString();
    EXPECT_EQ(decodedList(taken).len(), listed);
}

// --- received sets
// --------------------------------------------------------------------------------

TEST_F(SettingsTest, SetsApplyMainThenNetworkThenListAndLocalNetworkKeysStay) {
    // One hash goes in under both "VKprefs" and "VKbogus". Its keys appear once each in the
    // journal, which shows that the unknown set name was passed over.
    auto prefs = std::make_shared<aHash>();
    prefs->set(QStringLiteral("logLevel"), qint32(6));
    prefs->set(QStringLiteral("newKey"), QStringLiteral("x"));
    prefs->set(QStringLiteral("webSite"), QStringLiteral("https://elsewhere.test"));
    auto mail = settingsMail(QStringLiteral("Ben"), {{"VKnameList", nameList({{"Dan"}})},
                                                     {"VKnameList+", Variant(true)},
                                                     {"VKnet", netChanges()},
                                                     {"VKbogus", prefs},
                                                     {"VKprefs", prefs}});
    EXPECT_EQ(receiveHere(*mail, true), "");

    // The mail names the list first and the main set last, so this order comes from the server and
    // not from the mail. "routing", "listenPort" and "server" are absent although the set carries
    // new values for them.
    EXPECT_EQ(journal,
              (QStringList{"main:logLevel", "main:newKey", "network:maxHops", "network:netPass",
                           "network:useEncryption", "directory:VKnameList"}));
    EXPECT_EQ(mainStore->get("sendSound").toText(), "Tink") << "keys the set lacks stay";
    EXPECT_FALSE(mainStore->defined("webSite")) << "where Help leads is the user's own";
    EXPECT_EQ(netValue("routing"), "");
    EXPECT_EQ(netValue("listenPort"), "23142");
    EXPECT_FALSE(netStore->get("server").toBoolean());
    EXPECT_EQ(netValue("netPass"), "stolen") << "it came encrypted with the pass phrase";
    EXPECT_NE(entry(QStringLiteral("Dan")), nullptr);
    EXPECT_TRUE(net.has("TQmessengerServer", "Applying the settings set \"VKnet\" from Ben"));

    // Opened without defaults, so a 3 can only have come from the file.
    preferences reread(folder.path(), nullptr, QStringLiteral("networking"),
                       QStringLiteral("prefs"), QString());
    EXPECT_EQ(reread.get("maxHops").toInteger(), 3) << "saved";

    journal.clear();
    receiveHere(*settingsMail(QStringLiteral("Ben"), {{"VKnameList", nameList({{"Eve"}})}}));
    EXPECT_EQ(journal, QStringList{"directory:VKnameList"}) << "neither settings file is touched";
}

TEST_F(SettingsTest, ThePassPhraseAndEncryptionSwitchChangeOnlyOverAConnectionWithThePhrase) {
    // Encryption alone is not enough: the second case is encrypted but local and is refused like
    // the plain one.
    const struct {
        bool encrypted, local;
        bool taken;
    } cases[] = {{false, false, false}, {true, true, false}, {true, false, true}};
    for (const auto& c : cases) {
        // Only these two need resetting, because "useEncryption" first changes in the last case.
        netStore->set(QStringLiteral("netPass"), QString::fromLatin1(kPhrase));
        netStore->set(QStringLiteral("maxHops"), qint32(5));
        auto mail = settingsMail(QStringLiteral("Ben"), {{"VKnet", netChanges()}});
        server->TQreceiverClientReceiveMessage(*mail, QStringLiteral("msg"), c.local, c.encrypted);
        // Holds in all three cases: refusal works by key, and the rest of the set is still
        // applied.
        EXPECT_EQ(netValue("maxHops"), "3");
        EXPECT_EQ(netValue("netPass"), c.taken ? "stolen" : kPhrase) << c.encrypted << c.local;
        EXPECT_EQ(netStore->get("useEncryption").toBoolean(), !c.taken) << c.encrypted << c.local;
    }
    // Two of the three cases refuse, with one line each that names both keys but neither value.
    EXPECT_EQ(net.text().count("Ignored \"netPass\", \"useEncryption\" of the settings set "
                               "\"VKnet\" from Ben"),
              2);
    EXPECT_FALSE(net.text().contains("stolen"));
    EXPECT_FALSE(net.text().contains(kPhrase));
}

TEST_F(SettingsTest, ANodeHandsOverWhetherTheMailCameEncryptedWithItsPhrase) {
    nodeClient.netPass = QString::fromLatin1(kPhrase);
    // Built from the phrase the node's client holds, so the node can decrypt what this produces.
    const TQencryptionStandard crypter(nodeClient.netPass);
    auto plain = settingsMail(QStringLiteral("Ben"), {{"VKnet", netChanges()}});
    auto sealed = settingsMail(QStringLiteral("Ben"), {{"VKnet", netChanges()}});

    receive(*plain);
    EXPECT_EQ(netValue("netPass"), kPhrase);
    // The encryption header goes ahead of the encrypted mail. Nothing tells the server about
    // encryption here; the node has to pass that on.
    receive(TQencryptionHeader::build(crypter) + crypter.encryptForSend(wire(*sealed)));
    EXPECT_EQ(netValue("netPass"), "stolen");
}

TEST_F(SettingsTest, AFailingReactionEndsOnlyThatMailsHandling) {
    // Thrown from inside the store's notification while the main set is being applied. As that set
    // comes before the name list, the list is never reached.
    mainClient.onChange = [](const QString&) { throw std::runtime_error("reaction failed"); };
    auto prefs = std::make_shared<aHash>();
    prefs->set(QStringLiteral("logLevel"), qint32(6));
    EXPECT_EQ(receiveHere(*settingsMail(QStringLiteral("Ben"),
                                        {{"VKprefs", prefs}, {"VKnameList", nameList({})}})),
              "");
    // The error ends up in the network log and nowhere else: the mail still counts as accepted,
    // and the program neither quits nor shows a report.
    EXPECT_TRUE(reports.quitCodes.empty());
    EXPECT_TRUE(reports.shownReports.isEmpty());
    EXPECT_TRUE(net.text().contains("reaction failed"));
    EXPECT_FALSE(journal.contains("directory:VKnameList"));
}

} // namespace
} // namespace pax
