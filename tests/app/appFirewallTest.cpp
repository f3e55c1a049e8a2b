/*
 * Checks when the program warns that the system's firewall blocks its port. A test writes a
 * property list into the test's home and passes its path in the environment; the program reads it
 * and reports through showAlert, which the fixture replaces with a recorder. The first test calls
 * checkFirewall() directly for each row of a table, and the second goes through Event_Open() to
 * show that the start-up makes the same check for the port it listens on.
 */
#include "controls/SystemAlerts.h"
#include "tests/app/AppFixture.h"

#include <QFile>

#include <optional>
#include <vector>

namespace pax::testing {
namespace {

struct shownAlert {
    qint32 type = 0;
    QString error, explanation;
};

// The firewall's settings file: a property list whose root dictionary holds body.
QByteArray propertyList(const char* body) {
    // The body is inserted as it stands, so it must be complete key and value pairs; an empty body
    // gives an empty root dictionary.
    return QByteArray(R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0"><dict>)") +
           body + "</dict></plist>\n";
}

class AppFirewall : public AppFixture {
protected:
    QString settingsFile() const {
        return QDir(home.path()).filePath(QStringLiteral("firewall.plist"));
    }
    // A failed ASSERT here leaves this helper but not the calling test, which then goes on with
    // whatever file exists.
    void writeSettings(const QByteArray& contents) const {
        QFile file(settingsFile());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(contents);
    }
    // Works on a copy of the fixture's environment, changing just the settings path and the alert.
    // The alert callback holds this, so a program made from it must not raise alerts after the
    // fixture is gone.
    appEnvironment firewallEnvironment(const QString& file) {
        appEnvironment made = environment();
        made.firewallSettingsFile = file;
        made.showAlert = [this](qint32 type, const QString& error, const QString& explanation) {
            alerts.push_back({type, error, explanation});
        };
        return made;
    }
    std::vector<shownAlert> alerts;
};

// One row of the table. A row that warns has to spell out raw as nullptr to reach the last field,
// since the fields are filled in order.
struct firewallCase {
    const char* name;
    std::optional<const char*> body; // the root dictionary's entries; none: no file at all
    const char* raw = nullptr;       // the whole file, in place of a property list
    bool warns = false;
};

// The rows without a warning include both a port that is open and settings that cannot be judged.
// Ports compare as numbers: "023142" matches 23142, while "231420" and "2314" do not. An entry
// with enable but no port is passed over, so the check goes on and warns; an entry without enable
// ends it silently, although the enabled entry after it lists no port either.
const std::vector<firewallCase> kCases = {
    {"no settings file", std::nullopt},
    {"firewall off, port listed nowhere", R"(<key>state</key><false/><key>firewall</key><dict/>)"},
    {"firewall on, the port open",
     R"(<key>state</key><true/><key>firewall</key><dict>
        <key>Paxtell</key><dict><key>enable</key><integer>1</integer>
          <key>port</key><array><string>23142</string></array></dict></dict>)"},
    {"the port open in a later element of a later entry",
     R"(<key>state</key><true/><key>firewall</key><dict>
        <key>Web</key><dict><key>enable</key><integer>1</integer>
          <key>port</key><array><string>80</string><string>443</string></array></dict>
        <key>Paxtell</key><dict><key>enable</key><integer>1</integer>
          <key>port</key><array><string>8080</string><string>23142</string></array></dict>
        </dict>)"},
    {"a leading zero before the port's digits",
     R"(<key>state</key><true/><key>firewall</key><dict>
        <key>Paxtell</key><dict><key>enable</key><integer>1</integer>
          <key>port</key><array><string>023142</string></array></dict></dict>)"},
    {"the only entry with the port is disabled",
     R"(<key>state</key><true/><key>firewall</key><dict>
        <key>Paxtell</key><dict><key>enable</key><integer>0</integer>
          <key>port</key><array><string>23142</string></array></dict></dict>)",
     nullptr, true},
    {"a port whose text starts with the port's digits is another port",
     R"(<key>state</key><true/><key>firewall</key><dict>
        <key>Other</key><dict><key>enable</key><integer>1</integer>
          <key>port</key><array><string>231420</string><string>2314</string></array></dict>
        </dict>)",
     nullptr, true},
    {"no entry has a port",
     R"(<key>state</key><true/><key>firewall</key><dict>
        <key>Printing</key><dict><key>enable</key><integer>1</integer></dict></dict>)",
     nullptr, true},
    {"firewall on with no entries", R"(<key>state</key><true/><key>firewall</key><dict/>)", nullptr,
     true},
    {"an entry without enable ends the check",
     R"(<key>state</key><true/><key>firewall</key><dict>
        <key>Odd</key><dict><key>port</key><array><string>80</string></array></dict>
        <key>Other</key><dict><key>enable</key><integer>1</integer></dict></dict>)"},
    {"no state", R"(<key>firewall</key><dict/>)"},
    {"no firewall dictionary", R"(<key>state</key><true/>)"},
    {"firewall is no dictionary",
     R"(<key>state</key><true/><key>firewall</key><array><string>23142</string></array>)"},
    {"an entry that is no dictionary",
     R"(<key>state</key><true/><key>firewall</key><dict>
        <key>Odd</key><string>23142</string></dict>)"},
    {"a port that is no array",
     R"(<key>state</key><true/><key>firewall</key><dict>
        <key>Odd</key><dict><key>enable</key><integer>1</integer>
          <key>port</key><string>80</string></dict></dict>)"},
    {"not a property list", "", "state = on; firewall = {}"},
    {"a property list cut short", "", R"(<?xml version="1.0"?><plist><dict><key>state</key>)"},
};

TEST_F(AppFirewall, WarnsOnceNamingThePortExactlyWhenTheFirewallIsOnAndNoEnabledEntryListsIt) {
    for (const firewallCase& c : kCases) {
        SCOPED_TRACE(c.name);
        alerts.clear();
        // Removes the previous row's file, which the row without any file would otherwise read.
        QFile::remove(settingsFile());
        // The raw text is tested first because its rows also carry an empty but present body; the
        // other order would write a valid, empty property list for them.
        if (c.raw) {
            writeSettings(c.raw);
        } else if (c.body) {
            writeSettings(propertyList(*c.body));
        }
        // A new program for each row keeps a warning already given from affecting the next. It is
        // never opened, so the one check made is the call below.
        app program(firewallEnvironment(settingsFile()));
        program.checkFirewall(23142);
        if (!c.warns) {
            EXPECT_TRUE(alerts.empty());
            continue;
        }
        // Stops the test unless exactly one alert came, which also makes the reads of alerts[0]
        // below valid.
        ASSERT_EQ(alerts.size(), 1u);
        EXPECT_EQ(alerts[0].type, SystemAlerts::kCaution);
        EXPECT_EQ(alerts[0].error, QStringLiteral("Your firewall is disabling Paxtell!"));
        EXPECT_EQ(alerts[0].explanation,
                  QStringLiteral("Please change your Firewall settings by going to the \"Sharing\" "
                                 "panel of your System Preferences and adding an entry to allow "
                                 "communication on port 23142"));
    }
}

TEST_F(AppFirewall, TheStartUpChecksTheListeningPortAndASystemWithoutSettingsNeverWarns) {
    // The firewall is on with no entries, so a program that reads this file warns whatever its
    // port is.
    writeSettings(propertyList(R"(<key>state</key><true/><key>firewall</key><dict/>)"));

    program = std::make_unique<app>(firewallEnvironment(QString()));
    program->Event_Open();
    // Makes sure the start went through; otherwise the missing alert could just mean that the
    // start was given up early.
    ASSERT_FALSE(program->quitRequested());
    EXPECT_TRUE(alerts.empty());
    // The first program has to be ended here: the assignment below builds the new one before it
    // destroys the one it replaces, and both would want the same port.
    stop();

    program = std::make_unique<app>(firewallEnvironment(settingsFile()));
    program->Event_Open();
    ASSERT_EQ(alerts.size(), 1u);
    // The space before the number makes the match cover the whole port, not merely its last
    // digits.
    EXPECT_TRUE(alerts[0].explanation.endsWith(QStringLiteral(" port ") + QString::number(port)))
        << qPrintable(alerts[0].explanation);
}

} // namespace
} // namespace pax::testing
