/*
 * Covers settings mails in both directions, and what a deleted or renamed user changes in the
 * stored settings. For sending, sendSettings() turns a section name into sets from the stores, and
 * RecordingSettings catches them on their way out, passing them on only while sendOn is set. For
 * receiving, settingsMail() builds a mail as it travels and receiveHere() hands it straight to the
 * messenger. The preference clients and the Status menus write to one journal, where a test reads
 * in which order the changes were announced.
 */
#include "core/CRLFstuff.h"
#include "core/aHash.h"
#include "core/hashStuff.h"
#include "core/listUtilities.h"
#include "net/TQencryptionStandard.h"
#include "net/TQmessage.h"
#include "node/TQdestinationList.h"
#include "roster/HVstatus.h"
#include "roster/HVstatusList.h"
#include "roster/HVstatusListClient.h"
#include "roster/PXTmessenger.h"
#include "roster/rosterData.h"
#include "settings/myFactory.h"
#include "storage/preferences.h"
#include "tests/messenger/MessengerFixture.h"
#include "tests/net/SocketFakes.h"
#include "tests/node/RecordingStatusClient.h"
#include "tests/support/ManualTimers.h"
#include "tests/support/RecordingPrefsClient.h"

#include <functional>
#include <stdexcept>

namespace pax {
namespace {

// Kept in one place because the test of the pass phrase also searches the log for it.
const char* const kPhrase = "workgroup secret";
constexpr Color kYellow{255, 255, 0};
// Not the colour of a default choice, so a purple In can only have come from a received table.
constexpr Color kPurple{128, 0, 128};

// Writes down the sets of each settings mail it is asked to send, as "Ben;Cal: PXTstatusChoices,
// PXTstatusChoices+", keeps the last sets, and sends them on only when a test asks for it.
class RecordingSettings : public PXTmessenger {
public:
    RecordingSettings(const QString& dataFolder, TQnode& node, TQmessengerClient* client,
                      randomGetter& random, const timerDriverFactory& timers)
        : PXTmessenger(dataFolder, node, client, random, timers) {}

    void sendControlMailSettings(const Dictionary& settings, const QStringList& recipients,
                                 const QString& requestID, bool admin) override {
        sent.append(recipients.join(u';') + QStringLiteral(": ") + settings.keys().join(u','));
        lastSets = settings;
        // Settings sent by section carry no request ID and are not marked admin.
        EXPECT_TRUE(requestID.isEmpty());
        EXPECT_FALSE(admin);
        if (sendOn) {
            PXTmessenger::sendControlMailSettings(settings, recipients, requestID, admin);
        }
    }
    // A set as a hash; the name list, which comes serialized as it travels, decoded.
    std::shared_ptr<hash> lastSet(const char* name) const {
        const Variant set = lastSets.value(QString::fromLatin1(name));
        if (set.isText()) {
            auto decoded = std::make_shared<aHash>();
            // The outer CRLF coding comes off first, then the hash is read; settingsMail() builds
            // its sets the other way round.
            hashStuff::unserializeHash(*decoded, CRLFstuff::CRLFdecoder(set.toText()));
            return decoded;
        }
        return set.objectAs<hash>();
    }

    QStringList sent;
    Dictionary lastSets;
    bool sendOn = false;
};

// The Status menus of the application: each rebuild goes to the journal; may fail instead.
class StatusMenus : public HVstatusListClient {
public:
    explicit StatusMenus(QStringList& journal) : m_journal(journal) {}
    void statusMenusSetup() override {
        // Thrown before the entry is made, so a failed rebuild is missing from the journal.
        if (fail) {
            throw std::runtime_error("menus failed");
        }
        m_journal.append(QStringLiteral("menus"));
    }
    bool fail = false;

private:
    QStringList& m_journal;
};

// Oli's roster messenger with the main and network settings, the status choices (In, Out,
// Vacation) and a send sound that counts its plays.
class RosterSettingsTest : public testing::MessengerFixture {
protected:
    RosterSettingsTest() {
        // Registered before the status list is built, since stored and received choices are
        // revived through this creator.
        HVstatus::registerCreator(*myFactory::registerFactory());
        roster = TQmessenger::create<RecordingSettings>(dataFolder(), *node, &client, random,
                                                        timers.factory());
        messenger = roster;
        mainDefaults.set(QStringLiteral("logLevel"), qint32(4));
        mainDefaults.set(QStringLiteral("sendSoundActive"), true);
        netDefaults.set(QStringLiteral("maxHops"), qint32(5));
        netDefaults.set(QStringLiteral("netPass"), QString::fromLatin1(kPhrase));
        mainStore = std::make_unique<preferences>(folder.path(), &mainDefaults,
                                                  QStringLiteral("preferences"),
                                                  QStringLiteral("prefs"), QString());
        netStore =
            std::make_unique<preferences>(folder.path(), &netDefaults, QStringLiteral("networking"),
                                          QStringLiteral("prefs"), QString());
        statusList = std::make_unique<HVstatusList>(folder.path(), &menus);
        // The clients are registered once the stores are built, so the journal holds later changes
        // and nothing from loading.
        registrations.push_back(mainStore->registerPrefClientScoped(&mainClient, "logLevel"));
        registrations.push_back(
            statusList->registerPrefClientScoped(&choicesClient, HVstatusList::choicesKey));
        roster->setSettingsStores(mainStore.get(), netStore.get());
        roster->setStatusList(statusList.get());
        roster->setSendSound([this] { ++sounds; });
    }

    void setDoNotProxy(const QStringList& lists) {
        const char* names[] = {"Oli", "Ben", "Cal"};
        for (int i = 0; i < 3; ++i) {
            entry(names[i])->setData(rosterKeys::noProxy, lists.at(i));
        }
    }
    QStringList doNotProxy() {
        QStringList lists;
        for (const char* name : {"Oli", "Ben", "Cal"}) {
            lists.append(entry(name)->getData(rosterKeys::noProxy));
        }
        return lists;
    }
    QString order() const {
        const auto names = statusList->getOrder();
        return names ? listUtilities::joinList(*names, QStringLiteral(",")) : QString();
    }
    // Busy (yellow) and In (purple), in that order.
    static std::shared_ptr<aHash> busyAndIn() {
        auto table = std::make_shared<aHash>();
        table->set(QStringLiteral("Busy"), std::make_shared<HVstatus>(kYellow));
        table->set(QStringLiteral("In"), std::make_shared<HVstatus>(kPurple));
        // The order has to travel with the choices: without "_" neither name would be offered.
        table->set(QStringLiteral("_"), QStringLiteral("Busy\tIn"));
        return table;
    }
    // A "settings" mail from Ben, as it arrives, with the sets given.
    std::shared_ptr<TQmessage> settingsMail(const QList<std::pair<QString, Variant>>& sets) {
        auto message = fromBen(QStringLiteral("msg"));
        // Ids run m1, m2 and so on, so two mails of one test never share one.
        message->set(QStringLiteral("id"), QStringLiteral("m%1").arg(++m_mails));
        message->set(QStringLiteral("VKtype"), QStringLiteral("ctrl"));
        message->set(QStringLiteral("VKctrlType"), QStringLiteral("settings"));
        message->set(QStringLiteral("orig"), QStringLiteral("Ben"));
        for (const auto& [set, value] : sets) {
            const auto table = value.objectAs<hash>();
            // Tables travel as encoded text, while a plain value such as the true of
            // "PXTstatusChoices+" goes in as it is.
            message->set(set,
                         table ? Variant(CRLFstuff::CRLFencoder(hashStuff::serializeHash(*table)))
                               : value);
        }
        return message;
    }
    QString receiveHere(TQmessage& message) {
        // The call does its work before it returns, so tests check the stores right after it.
        return testing::acceptedResult(
            roster->TQreceiverClientReceiveMessage(message, QStringLiteral("msg"), false, true));
    }

    ManualTimers timers;
    std::shared_ptr<RecordingSettings> roster;
    aHash mainDefaults;
    aHash netDefaults;
    std::unique_ptr<preferences> mainStore;
    std::unique_ptr<preferences> netStore;
    // Declared before the menus and clients that write to it, so it outlives them.
    QStringList journal;
    StatusMenus menus{journal};
    std::unique_ptr<HVstatusList> statusList;
    RecordingPrefsClient mainClient{QStringLiteral("main"), &journal};
    RecordingPrefsClient choicesClient{QStringLiteral("choices"), &journal};
    // Members are destroyed in reverse order, so these registrations end while the stores and
    // clients they connect are still there.
    std::vector<Registration> registrations;
    int sounds = 0;

private:
    int m_mails = 0;
};

// --- do-not-proxy lists -----------------------------------------------------------------------

TEST_F(RosterSettingsTest, DeletionsAndRenamesEditTheFirstOccurrenceInEveryListAndSaveOnce) {
    // The lists of Oli, Ben and Cal. Ben stands twice in the first to show that one edit touches a
    // single occurrence: deleting "ben", whatever its case, leaves "Cal;Ben", and renaming Ben to
    // Bob removes the first and appends, giving "Cal;Ben;Bob".
    const QStringList before = {"Ben;Cal;Ben", "Cal", ""};
    const struct {
        const char* what;
        std::function<void(RecordingSettings&)> change;
        QStringList after;
    } cases[] = {
        {"delete ben", [](auto& r) { r.removeFromDoNotProxyLists("ben"); }, {"Cal;Ben", "Cal", ""}},
        {"delete Zed", [](auto& r) { r.removeFromDoNotProxyLists("Zed"); }, before},
        {"rename Ben",
         [](auto& r) { r.changeNameBasedSettings("Ben", "Bob"); },
         {"Cal;Ben;Bob", "Cal", ""}},
        {"rename Cal",
         [](auto& r) { r.changeNameBasedSettings("Cal", "Cy"); },
         {"Ben;Ben;Cy", "Cy", ""}},
        {"rename Zed", [](auto& r) { r.changeNameBasedSettings("Zed", "Zoe"); }, before},
    };
    QStringList events;
    testing::RecordingStatusClient observer(events);
    directory().registerDestinationStatusClient(&observer);
    for (const auto& c : cases) {
        setDoNotProxy(before);
        // Read after the lists are set up, so only writes of the change itself count. Renaming Cal
        // edits two lists and still writes once; an unknown name writes nothing.
        const int writes = writer->writes;
        c.change(*roster);
        EXPECT_EQ(doNotProxy(), c.after) << c.what;
        EXPECT_EQ(writer->writes - writes, c.after == before ? 0 : 1) << c.what;
        // The own entry's date stays empty: these edits are not stamped as a change to it.
        EXPECT_EQ(entry("Oli")->getData(rosterKeys::date), "") << c.what;
    }
    EXPECT_TRUE(events.isEmpty()) << events.join(u',').toStdString();
    // The observer is a local and ends before the directory, which must not be left with a pointer
    // to it.
    directory().unregisterDestinationStatusClient(&observer);
}

TEST_F(RosterSettingsTest, TheNotificationSettingMovesWithARename) {
    mainStore->setSave(QStringLiteral("notifyStatusChangeBen"), QStringLiteral("loud"));
    roster->changeNameBasedSettings(QStringLiteral("Ben"), QStringLiteral("Bob"));
    // Cal has no such setting, so his rename must not create one for Cy.
    roster->changeNameBasedSettings(QStringLiteral("Cal"), QStringLiteral("Cy"));

    // A second store on the same files, without defaults, shows what was saved rather than what is
    // in memory.
    preferences reread(folder.path(), nullptr, QStringLiteral("preferences"),
                       QStringLiteral("prefs"), QString());
    EXPECT_EQ(reread.get("notifyStatusChangeBob").toText(), "loud");
    EXPECT_FALSE(reread.defined("notifyStatusChangeBen"));
    EXPECT_FALSE(reread.defined("notifyStatusChangeCy"));
}

// --- sections sent ----------------------------------------------------------------------------

TEST_F(RosterSettingsTest, EachSectionPutsItsKeyAndTheSendSoundFollowsASend) {
    const struct {
        // Section names match in any case. The "+" key is added only for Status Choices with both
        // flags set, and the flags add no key in the other sections.
        const char* section;
        bool addAllowed, addChosen;
        const char* sent; // nullptr: nothing
    } cases[] = {
        {"Status Choices", true, true, "Ben;Cal: PXTstatusChoices,PXTstatusChoices+"},
        {"status choices", true, false, "Ben;Cal: PXTstatusChoices"},
        {"Status Choices", false, true, "Ben;Cal: PXTstatusChoices"},
        {"Networking", true, true, "Ben;Cal: VKnet"},
        {"Preferences", false, false, "Ben;Cal: VKprefs"},
        {"User List", true, true, "Ben;Cal: VKnameList"},
        {"Settings Choices", true, true, nullptr},
        {"", false, false, nullptr},
    };
    for (const auto& c : cases) {
        const int soundsBefore = sounds;
        roster->sendSettings(QString::fromLatin1(c.section), c.addAllowed, c.addChosen,
                             {"Ben", "Cal"});
        EXPECT_EQ(roster->sent, c.sent ? QStringList{c.sent} : QStringList{}) << c.section;
        EXPECT_EQ(sounds - soundsBefore, c.sent ? 1 : 0) << c.section;
        roster->sent.clear();
    }

    mainStore->set(QStringLiteral("sendSoundActive"), Variant(false));
    roster->sendSettings(QStringLiteral("Preferences"), false, false, {"Ben"});
    EXPECT_EQ(roster->sent.size(), 1);
    // Six of the eight cases above sent something; the mail sent with the sound switched off adds
    // none.
    EXPECT_EQ(sounds, 6);
}

TEST_F(RosterSettingsTest, TheSectionsCarryTheWholeStoresAndTheStatusChoicesTravel) {
    roster->sendSettings(QStringLiteral("Preferences"), false, false, {"Ben"});
    // The 4 is only a default, so the section carries values that were never set by hand as well.
    EXPECT_EQ(roster->lastSet("VKprefs")->get("logLevel").toInteger(), 4);
    roster->sendSettings(QStringLiteral("User List"), false, false, {"Ben"});
    QStringList listed;
    roster->lastSet("VKnameList")->keysAsStringList(listed);
    EXPECT_EQ(listed.size(), directory().len());

    // From here the mail really goes to the messenger; the two before it were only recorded, so
    // the store is to hold one.
    roster->sendOn = true;
    roster->sendSettings(QStringLiteral("Status Choices"), true, true, {"Ben"});
    std::shared_ptr<TQmessage> mail;
    // The test waits until the store holds exactly one mail, and learns its ID from the keys.
    ASSERT_TRUE(testing::eventually([&] {
        QStringList ids;
        roster->messageStore().keysAsStringList(ids);
        mail = ids.size() == 1 ? roster->messageStore().getM(ids.front()) : nullptr;
        return mail != nullptr;
    }));
    EXPECT_EQ(mail->get("VKctrlType").toText(), "settings");
    EXPECT_TRUE(mail->get("PXTstatusChoices+").toBoolean());
    aHash choices;
    hashStuff::unserializeHash(choices,
                               CRLFstuff::CRLFdecoder(mail->get("PXTstatusChoices").toText()));
    EXPECT_EQ(choices.get("_").toText(), "In\tOut\tVacation");
    const auto in = choices.get("In").objectAs<HVstatus>();
    ASSERT_NE(in, nullptr);
    EXPECT_EQ(in->theColor, (Color{0, 255, 0}));
}

TEST_F(RosterSettingsTest, ThePassPhraseGoesOnlyFromANodeThatEncrypts) {
    roster->sendSettings(QStringLiteral("Networking"), false, false, {"Ben"});
    // The phrase is left out of the sets alone: maxHops still goes and the store keeps its value.
    EXPECT_FALSE(roster->lastSet("VKnet")->defined("netPass"));
    EXPECT_EQ(roster->lastSet("VKnet")->get("maxHops").toInteger(), 5);
    EXPECT_EQ(netStore->get("netPass").toText(), kPhrase) << "the store keeps it";
    EXPECT_TRUE(net.has("PXTmessenger", "The network settings are sent without \"netPass\": "
                                        "this node does not encrypt"));

    // With a crypter set the same call includes the phrase. The log is searched at the end because
    // it must not show the phrase in either case.
    node->setCrypter(std::make_shared<TQencryptionStandard>(QString::fromLatin1(kPhrase)));
    roster->sendSettings(QStringLiteral("Networking"), false, false, {"Ben"});
    EXPECT_EQ(roster->lastSet("VKnet")->get("netPass").toText(), kPhrase);
    EXPECT_FALSE(net.text().contains(kPhrase));
}

// --- status choices received ------------------------------------------------------------------

TEST_F(RosterSettingsTest, ReceivedChoicesReplaceTheListUnlessTheyComeToBeAdded) {
    const struct {
        const char* what;
        bool withChoices, withFlag;
        const char* order;
    } cases[] = {
        {"replace", true, false, "Busy,In"},
        {"add to", true, true, "Busy,In,Out,Vacation"},
        {"the flag alone", false, true, "In,Out,Vacation"},
    };
    for (const auto& c : cases) {
        aHash defaults;
        statusList->getDefaults(defaults);
        // applyChanges() merges into what is there, so the list is emptied first; otherwise Busy
        // from the case before would stay on offer.
        statusList->clear();
        statusList->applyChanges(defaults);
        // Cleared after the reset, which rebuilds the menus and announces a change itself.
        journal.clear();

        QList<std::pair<QString, Variant>> sets;
        if (c.withChoices) {
            sets.append({QStringLiteral("PXTstatusChoices"), busyAndIn()});
        }
        if (c.withFlag) {
            sets.append({QStringLiteral("PXTstatusChoices+"), Variant(true)});
        }
        EXPECT_EQ(receiveHere(*settingsMail(sets)), "") << c.what;
        EXPECT_EQ(order(), c.order) << c.what;
        if (c.withChoices) {
            // The received purple wins over the old green in both modes; adding differs only in
            // keeping Out and Vacation.
            EXPECT_EQ(statusList->get("In").objectAs<HVstatus>()->theColor, kPurple) << c.what;
            EXPECT_EQ(journal, (QStringList{"menus", "choices:choicesList"})) << c.what;
            HVstatusList reread(folder.path(), nullptr);
            EXPECT_EQ(listUtilities::joinList(*reread.getOrder(), QStringLiteral(",")), c.order)
                << c.what << ": saved";
        } else {
            // The flag without choices is accepted and changes nothing, not even a rebuild.
            EXPECT_TRUE(journal.isEmpty()) << c.what;
        }
    }
}

TEST_F(RosterSettingsTest, ReceivedChoicesApplyAfterTheEnginesSetsAndAFailureEndsOnlyThat) {
    auto prefs = std::make_shared<aHash>();
    prefs->set(QStringLiteral("logLevel"), qint32(6));
    // The choices stand first in this list, yet "VKprefs" is applied first.
    const QList<std::pair<QString, Variant>> sets = {{"PXTstatusChoices", busyAndIn()},
                                                     {"VKprefs", prefs}};
    EXPECT_EQ(receiveHere(*settingsMail(sets)), "");
    EXPECT_EQ(journal, (QStringList{"main:logLevel", "menus", "choices:choicesList"}));

    menus.fail = true;
    journal.clear();
    EXPECT_EQ(receiveHere(*settingsMail(sets)), "");
    // The preference is announced again though it is 6 already. The rebuild fails before the
    // choices are announced, so neither entry appears, and the failure goes to the log while the
    // mail is still accepted.
    EXPECT_EQ(journal, QStringList{"main:logLevel"});
    EXPECT_TRUE(reports.quitCodes.empty());
    EXPECT_TRUE(reports.shownReports.isEmpty());
    EXPECT_TRUE(net.text().contains("menus failed"));
}

} // namespace
} // namespace pax
