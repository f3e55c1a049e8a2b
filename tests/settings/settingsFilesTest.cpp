/*
 * Checks the settings files by opening them on a temporary folder and comparing what lands on
 * disk. Opening the main or network settings writes the defaults straight away as plain key and
 * value lines, whereas the identity is enciphered and asks for a name when none can be read.
 * Record values need the type factory, which the fixture registers. The name dialog is scripted
 * and the account is fixed, so the tests need no person and no real account.
 */
#include "core/SerializableStuff.h"
#include "settings/VKnetworking.h"
#include "settings/VKprefs.h"
#include "settings/myFactory.h"
#include "settings/namePrompt.h"
#include "settings/startupItemsState.h"
#include "settings/userIdentity.h"
#include "tests/support/FaultInjectingFiles.h"
#include "tests/support/RecordingLogField.h"
#include "tests/support/RecordingReportHost.h"
#include "tests/support/fileBytes.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <deque>

namespace pax {
namespace {

using testing::fileBytes;
using testing::modeOf;
using testing::writeBytes;

// Answers the name dialog from a script: each answer a name to confirm, or nothing to cancel.
class ScriptedNamePrompt : public namePrompt {
public:
    bool askForName(QString& name, const QString& title) override {
        proposals.append(name);
        titles.append(title);
        // An empty script counts as a cancel, so a test that asks too often ends instead of
        // looping. The cancel entry itself stays in the queue.
        if (answers.empty() || !answers.front()) {
            return false;
        }
        name = *answers.front();
        answers.pop_front();
        return true;
    }

    std::deque<std::optional<QString>> answers;
    QStringList proposals;
    QStringList titles;
};

class AccountOf : public platformInfo {
public:
    explicit AccountOf(QString fullName) : m_fullName(std::move(fullName)) {}
    bool gestalt(const QString&, qint32& value) const override {
        value = 0x1049;
        return true;
    }
    // Differs from the full name, so the test on proposals can tell which of the two was offered.
    QString loginName() const override { return QStringLiteral("ann"); }
    QString fullName() const override { return m_fullName; }

private:
    QString m_fullName;
};

// key CR LF value CR LF for each pair, as a settings file holds them.
QByteArray settingsText(std::initializer_list<std::pair<const char*, const char*>> pairs) {
    QByteArray text;
    for (const auto& [key, value] : pairs) {
        text += QByteArray(key) + "\r\n" + value + "\r\n";
    }
    return text;
}

class SettingsFiles : public ::testing::Test {
protected:
    void SetUp() override { myFactory::registerFactory(); }
    void TearDown() override { SerializableStuff::resetSerializableFactories(); }

    QString data() const { return folder.path(); }
    QString dataFile(const QString& name) const { return QDir(data()).filePath(name); }
    // Each call acts like a program start: the constructor reads the identity file and may ask for
    // the name.
    std::unique_ptr<userIdentity> openIdentity() {
        return std::make_unique<userIdentity>(data(), prompt, nullptr, account);
    }
    // The identity file as it deciphers; no pairs when it does not.
    std::shared_ptr<hash> identityOnDisk(const QString& name = "identity") const {
        auto store = std::make_shared<fileHash>(dataFile(name));
        store->loadEncrypted();
        return store;
    }

    QTemporaryDir folder;
    ScriptedNamePrompt prompt;
    AccountOf account{QStringLiteral("Ann Example")};
    RecordingReportHost host;
};

TEST_F(SettingsFiles, AFirstRunWritesTheMainSettingsWithEveryDefault) {
    // The constructor alone writes the file; no save is called.
    const VKprefs prefs(data());
    const QString file = QDir(data()).filePath("Preferences/preferences");
    EXPECT_EQ(prefs.len(), 20);
    // Compared byte for byte, so the order of the keys counts too. In the raw strings \n is a
    // backslash and an n, as a typed object is stored, not a line break.
    EXPECT_EQ(fileBytes(file),
              settingsText({
                  {"styleMainWindow", R"(oTextAttributes.sGeneva\ni11\ni0\ni0\ni0\nbf\nbf\nbf\n)"
                                      R"(i0\ni0\ni0\ni0\ni1\ni1\n)"},
                  {"styleFloatingWindow", R"(oTextAttributes.sGeneva\ni9\ni0\ni0\ni0\nbf\nbf\n)"
                                          R"(bf\ni0\ni0\ni0\ni0\ni1\ni1\n)"},
                  {"startupState", R"(ostus.bt\nbt\n)"},
                  {"quitOptions", "i1"},
                  {"sortlast", "bf"},
                  {"stylePrintBody", R"(oTextAttributes.sGeneva\ni11\ni0\ni0\ni0\nbf\nbf\nbf\n)"
                                     R"(i0\ni0\ni0\ni0\ni0\ni0\n)"},
                  {"stylePrintHeader", R"(oTextAttributes.sGeneva\ni9\ni0\ni0\ni255\nbf\nbf\n)"
                                       R"(bt\ni0\ni0\ni0\ni0\ni0\ni0\n)"},
                  {"pageSetup", "s"},
                  {"logLevel", "i-1"},
                  {"colWwho", "i120"},
                  {"colwFolder", "i90"},
                  {"colwDate", "i120"},
                  {"showFloaterGloabally", "bt"},
                  {"onlineColor", "c0.0.0"},
                  {"offlineUsers", "c170.170.170"},
                  {"useStatusColoring", "bt"},
                  {"sendSoundActive", "bt"},
                  {"sendSound", "sVornik Zoom"},
                  {"sendSoundVolume", "i75"},
                  {"webSite", "s"},
              }));
    EXPECT_EQ(modeOf(file), 0600u);
    EXPECT_EQ(modeOf(QDir(data()).filePath("Preferences")), 0700u);

    // A second opening reads the file written above; startupState comes back as an object only
    // when its tag has a factory.
    const VKprefs again(data());
    EXPECT_EQ(again.get("startupState").objectAs<startupItemsState>()->launch, true)
        << "the records read back through the type factory";
}

// Kept in one place because the port test below edits a copy of it. The first letter of each value
// is its type, and the order is the order on disk.
const QByteArray kNetworkingDefaults = settingsText({
    {"GetDestsFromNodeAtIP", "s"},
    {"GetDestsFromNodeAtIPActive", "bf"},
    {"IPscanningActive", "bf"},
    {"IPscanningRangeList", "s"},
    {"IPscanningMaxConnections", "i50"},
    {"IPscanningTimeout", "i2"},
    {"listenPort", "i23142"},
    {"useRendezvous", "bf"},
    {"useUDPscan", "bt"},
    {"netPass", "squinbelt"},
    {"useEncryption", "bt"},
    {"routing", "s"},
    {"maxHops", "i5"},
    {"server", "bf"},
    {"directToServer", "bf"},
    {"serverAutoDelete", "bt"},
    {"scheduleScan", "bf"},
});

TEST_F(SettingsFiles, AFirstRunWritesTheNetworkSettingsWithEveryDefault) {
    const VKnetworking networking(data());
    EXPECT_EQ(networking.len(), 17);
    EXPECT_EQ(fileBytes(dataFile("networking")), kNetworkingDefaults);
    EXPECT_EQ(modeOf(dataFile("networking")), 0600u);
}

TEST_F(SettingsFiles, OnlyAStoredPortOfTheEarlierVersionsMovesOn) {
    // The move is exact in number and type: only the number 23141 goes to 23142. Its neighbours
    // stay, and so does the text s23141.
    const struct {
        const char* stored;
        const char* after;
    } cases[] = {{"i23141", "i23142"},
                 {"i23140", "i23140"},
                 {"i23143", "i23143"},
                 {"s23141", "s23141"},
                 {"i9000", "i9000"}};
    for (const auto& c : cases) {
        QByteArray stored = kNetworkingDefaults;
        // The defaults hold i23142 once, as listenPort, so the replacement touches the port alone.
        stored.replace("i23142", c.stored);
        writeBytes(dataFile("networking"), stored);
        // Opening applies the move and writes it back, so the file changes without a save.
        VKnetworking networking(data());
        QByteArray expected = kNetworkingDefaults;
        expected.replace("i23142", c.after);
        EXPECT_EQ(fileBytes(dataFile("networking")), expected) << c.stored;
    }
}

TEST_F(SettingsFiles, TheNetworkSettingsGiveTheStoredRangesAndTheirAddresses) {
    VKnetworking networking(data());
    EXPECT_EQ(networking.getIPscanningRanges(), nullptr);
    EXPECT_FALSE(networking.getScanningRangesIPlist().has_value());

    // The first range gives addresses 1 to 3 and the second 2 to 4. The address list joins them,
    // so 2 and 3 appear once and four keys remain.
    networking.setSave("IPscanningRangeList", "127.0.0.1-3:23142:t=,127.0.0.2-4:23142:t=");
    EXPECT_EQ(networking.getIPscanningRanges()->len(), 2);
    const auto addresses = networking.getScanningRangesIPlist();
    ASSERT_TRUE(addresses.has_value());
    EXPECT_EQ(addresses->keys(), QStringList({"127.0.0.1", "127.0.0.2", "127.0.0.3", "127.0.0.4"}));
    EXPECT_EQ(addresses->value("127.0.0.4"), Variant(qint32(3)));
}

TEST_F(SettingsFiles, AFailedSaveOfTheNetworkSettingsNeverLogsThePassPhrase) {
    VKnetworking networking(data());
    logger log;
    RecordingLogField field;
    log.logLevel = 6;
    const Registration showing = log.attachEditField(&field);
    networking.setLog(&log);
    // Put in after the constructor, so the defaults are written normally and the write that fails
    // is the one made by setSave.
    auto writer = std::make_shared<FaultInjectingFiles>();
    writer->failingWrite = 1;
    networking.setFiles(writer);
    networking.setSave("netPass", "secret phrase");
    // This check gives the next ones their weight: without a logged failure, the two absences
    // below would prove nothing.
    EXPECT_TRUE(field.text().contains("could not write networking"));
    EXPECT_FALSE(field.text().contains("secret phrase"));
    // Part of the default pass phrase, in case the former value is logged instead of the new one.
    EXPECT_FALSE(field.text().contains("quinbelt"));
}

TEST_F(SettingsFiles, AFirstRunAsksTheNameAndWritesTheIdentityEnciphered) {
    prompt.answers = {QStringLiteral("Ann Example")};
    const auto identity = openIdentity();
    EXPECT_EQ(prompt.proposals, QStringList({"Ann Example"})) << "the account's full name";
    EXPECT_EQ(prompt.titles, QStringList({""})) << "the welcome mode";
    EXPECT_TRUE(identity->firstLaunch());
    EXPECT_FALSE(identity->userCancel());

    const QByteArray bytes = fileBytes(dataFile("identity"));
    EXPECT_FALSE(bytes.contains("Ann")) << "never readable as plain text";
    EXPECT_FALSE(bytes.contains("password"));
    EXPECT_EQ(modeOf(dataFile("identity")), 0600u);
    const auto stored = identityOnDisk();
    QStringList keys;
    stored->keysAsStringList(keys);
    EXPECT_EQ(keys, QStringList({"name", "password", "usePassword", "onLaunch", "onLaunchOnce",
                                 "onInactive", "onHiding", "passTime"}));
    EXPECT_EQ(stored->get("name"), Variant("Ann Example"));
    EXPECT_EQ(stored->get("password"), Variant(""));
    EXPECT_EQ(stored->get("usePassword"), Variant(false));
    EXPECT_EQ(stored->get("passTime"), Variant(qint32(0)));

    // A key added later goes through the same enciphering; not even its name shows in the file.
    identity->setSave("appVersion", "2.0");
    EXPECT_EQ(identityOnDisk()->get("appVersion"), Variant("2.0")) << "every save is enciphered";
    EXPECT_FALSE(fileBytes(dataFile("identity")).contains("appVersion"));
}

TEST_F(SettingsFiles, CancellingTheNameWritesNoIdentity) {
    prompt.answers = {std::nullopt};
    const auto identity = openIdentity();
    EXPECT_TRUE(identity->userCancel());
    EXPECT_FALSE(identity->firstLaunch());
    // Nothing at all may appear in the folder, neither an identity nor a leftover.
    EXPECT_EQ(testing::folderItems(data()), QStringList());
}

TEST_F(SettingsFiles, AStoredNameOpensWithoutAskingAndGainsTheMissingLockKeys) {
    // No cipher password is set, so the built-in one applies, the same that userIdentity reads
    // with.
    fileHash older(dataFile("identity"));
    older.set("name", "Bob");
    older.set("usePassword", true);
    older.saveEncrypted();

    const auto identity = openIdentity();
    EXPECT_TRUE(prompt.proposals.isEmpty());
    EXPECT_FALSE(identity->firstLaunch());
    EXPECT_FALSE(identity->userCancel());
    const auto stored = identityOnDisk();
    // Two stored keys and six added ones make eight.
    EXPECT_EQ(stored->len(), 8);
    EXPECT_EQ(stored->get("name"), Variant("Bob"));
    EXPECT_EQ(stored->get("usePassword"), Variant(true)) << "stored values stay";
    EXPECT_EQ(stored->get("passTime"), Variant(qint32(0)));
}

TEST_F(SettingsFiles, AnIdentityThatDoesNotDecipherIsKeptAside) {
    fileHash otherKey(dataFile("identity"));
    // Another key makes the file unreadable to userIdentity although its bytes are intact.
    otherKey.setCipherPassword("another key");
    otherKey.set("name", "Old");
    otherKey.saveEncrypted();
    const QByteArray unreadable = fileBytes(dataFile("identity"));

    // A cancel must lose nothing: the file is set aside only once a new name is confirmed.
    prompt.answers = {std::nullopt};
    EXPECT_TRUE(openIdentity()->userCancel());
    EXPECT_EQ(fileBytes(dataFile("identity")), unreadable) << "a cancel leaves it in place";
    EXPECT_EQ(testing::folderItems(data()), QStringList({"identity"}));

    prompt.answers = {QStringLiteral("Ann")};
    EXPECT_TRUE(openIdentity()->firstLaunch());
    EXPECT_EQ(fileBytes(dataFile("identity.unreadable-1")), unreadable);
    EXPECT_EQ(identityOnDisk()->get("name"), Variant("Ann"));

    QByteArray damaged = fileBytes(dataFile("identity"));
    // Flipping the lowest bit of the last byte always changes it, and even this small damage has
    // to be noticed.
    damaged[damaged.size() - 1] = char(damaged.back() ^ 1);
    writeBytes(dataFile("identity"), damaged);
    prompt.answers = {QStringLiteral("Ann")};
    openIdentity();
    // The number counts up, so the copy set aside earlier is not replaced.
    EXPECT_EQ(fileBytes(dataFile("identity.unreadable-2")), damaged);
    EXPECT_EQ(fileBytes(dataFile("identity.unreadable-1")), unreadable);
    EXPECT_EQ(identityOnDisk()->get("name"), Variant("Ann"));

    // A file the disk fails to read is kept aside too, never written over.
    const QByteArray failing = fileBytes(dataFile("identity"));
    auto files = std::make_shared<FaultInjectingFiles>();
    // The bytes on disk are good this time and only the reading fails; they still have to survive
    // under a new name.
    files->unreadable.insert(dataFile("identity"));
    prompt.answers = {QStringLiteral("Ann")};
    // The object lives for this statement only; constructing it does all the work.
    userIdentity(data(), prompt, nullptr, account, files);
    EXPECT_EQ(fileBytes(dataFile("identity.unreadable-3")), failing);
}

TEST_F(SettingsFiles, ANameThatIsEmptyOrHoldsALineBreakIsAskedAgain) {
    // Three refused answers and a good one make four questions. The first proposal is the
    // account's name, so index 2 holds the second refused answer.
    prompt.answers = {QString(), QStringLiteral("Ann\r\nX"), QStringLiteral("A\tB"),
                      QStringLiteral("Ann")};
    const auto identity = openIdentity();
    EXPECT_EQ(prompt.proposals.size(), 4);
    EXPECT_EQ(prompt.proposals.at(2), "Ann\r\nX") << "the refused name is proposed again";
    EXPECT_EQ(identity->get("name"), Variant("Ann"));
}

} // namespace
} // namespace pax
