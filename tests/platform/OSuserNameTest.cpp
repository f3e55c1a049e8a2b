/*
 * Checks which name is given for the user and how a full name is cut out of an account's comment
 * text. A fake platform with plain fields drives the first test, so version, login name and full
 * name can be changed between calls on the same object. The last test asks the running system
 * instead, so its result depends on the machine.
 */
#include "platform/OSuserName.h"
#include "platform/posixPlatformInfo.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace pax {
namespace {

class FakePlatformInfo : public platformInfo {
public:
    bool gestalt(const QString& selector, qint32& value) const override {
        // The value is set on refusal too, to 0, which is also what the last test expects of the
        // running system.
        value = selector == "sysv" && known ? version : 0;
        return selector == "sysv" && known;
    }
    QString loginName() const override { return login; }
    QString fullName() const override { return full; }

    bool known = true;
    qint32 version = 0x1049;
    QString login = QStringLiteral("ann");
    QString full = QStringLiteral("Ann Example");
};

TEST(OSuserName, GivesTheFullNameOrTheLoginNameOnARecentEnoughSystem) {
    FakePlatformInfo system;
    EXPECT_EQ(OSuserName::OSUserName(system), "Ann Example");
    EXPECT_EQ(OSuserName::OSUserNameOSX(true, system), "ann");
    system.full.clear();
    EXPECT_EQ(OSuserName::OSUserName(system), "ann") << "an account without a full name";

    // Both names are still available except the full one, so the empty result comes from the
    // version alone: 0x1004 is too old, 0x1010 is enough.
    system.version = 0x1004;
    EXPECT_EQ(OSuserName::OSUserName(system), "");
    system.version = 0x1010;
    EXPECT_EQ(OSuserName::OSUserNameOSX(true, system), "ann");
    system.known = false;
    EXPECT_EQ(OSuserName::OSUserNameOSX(true, system), "");
}

TEST(OSuserName, TheFullNameIsTheFirstPartOfTheAccountComment) {
    // Text up to the first comma counts, with outer spaces removed. An ampersand stands for the
    // login name with a capital, so "& Smith,,," with "ann" gives "Ann Smith".
    const struct {
        const char* comment;
        const char* expected;
    } cases[] = {
        {"Ann Example,Room 4,555-1234,,", "Ann Example"},
        {"Ann Example", "Ann Example"},
        {"& Smith,,,", "Ann Smith"},
        {"  Zoë Ünal  ", "Zoë Ünal"},
        {",Room 4", ""},
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(posixPlatformInfo::fullNameFromComment(QString::fromUtf8(c.comment), "ann"),
                  QString::fromUtf8(c.expected))
            << c.comment;
    }
}

TEST(OSuserName, TheRunningSystemKnowsItsVersionAndTheUser) {
    qint32 value = -1;
    EXPECT_TRUE(systemPlatformInfo().gestalt("sysv", value));
    EXPECT_GE(value, 0x1020);
    // The variable still holds the version from the call above, so the 0 checked next must have
    // been written by this refused query.
    EXPECT_FALSE(systemPlatformInfo().gestalt("qtim", value));
    EXPECT_EQ(value, 0);
    EXPECT_FALSE(systemPlatformInfo().loginName().isEmpty()) << "uid " << getuid();
    EXPECT_FALSE(OSuserName::OSUserName().isEmpty());
}

} // namespace
} // namespace pax
