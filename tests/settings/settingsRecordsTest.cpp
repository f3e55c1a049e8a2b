/*
 * Checks the text form of two settings records, in which each field is one line: a letter for the
 * kind, then the value, then CR LF. The tests either serialize a record and compare the text, or
 * feed it a hand-written text and look at the fields. The fixture registers the object factories
 * before each test, so that a typed string can be turned back into an object, and resets them
 * afterwards.
 */
#include "settings/notifyParams.h"
#include "settings/startupItemsState.h"

#include "tests/settings/recordFactory.h"
#include "tests/support/RecordingReportHost.h"

#include <gtest/gtest.h>

namespace pax {
namespace {

class SettingsRecords : public ::testing::Test {
protected:
    void SetUp() override { testing::recordFactory::registerAll(); }
    void TearDown() override { SerializableStuff::resetSerializableFactories(); }
    RecordingReportHost m_host;
};

const QString kAnnLines =
    QStringLiteral("bf\r\nbt\r\nbf\r\nbt\r\nsPaxtell Status Change\r\ni40\r\n");

TEST_F(SettingsRecords, NotifyParamsWritesTheConstructorOrderAndReadsBack) {
    // The flags alternate, so swapping two neighbours would change the text.
    const auto ann = std::make_shared<notifyParams>(false, true, false, true,
                                                    QStringLiteral("Paxtell Status Change"), 40);
    EXPECT_EQ(ann->serialize(), kAnnLines);
    const QString typed = testing::typedString(ann);
    // The typed form puts "o", the type's name and a dot in front, and each CR LF becomes a
    // visible backslash and n, so the whole object fits on one line.
    EXPECT_EQ(typed, "onotifyParams.bf\\nbt\\nbf\\nbt\\nsPaxtell Status Change\\ni40\\n");

    const auto back = testing::readTyped<notifyParams>(typed);
    ASSERT_TRUE(back);
    EXPECT_TRUE(back->icon && back->soundActive);
    EXPECT_FALSE(back->alert || back->open);
    EXPECT_EQ(back->sound, "Paxtell Status Change");
    EXPECT_EQ(back->volume, 40);
    EXPECT_EQ(back->serialize(), kAnnLines);
}

TEST_F(SettingsRecords, NotifyParamsLinesFollowTheConstructorNotTheFields) {
    // Each flag on its own shows where it is written.
    EXPECT_EQ(notifyParams(true, false, false, false, "", 0).serialize().left(2), "bt");
    // A flag line takes four characters, "bf" or "bt" plus CR LF, so the four flags start at 0, 4,
    // 8 and 12.
    EXPECT_EQ(notifyParams(false, true, false, false, "", 0).serialize().mid(4, 2), "bt");
    EXPECT_EQ(notifyParams(false, false, true, false, "", 0).serialize().mid(8, 2), "bt");
    EXPECT_EQ(notifyParams(false, false, false, true, "", 0).serialize().mid(12, 2), "bt");
    const notifyParams alertOnly(true, false, false, false, "", 0);
    EXPECT_TRUE(alertOnly.alert && !alertOnly.icon && !alertOnly.open && !alertOnly.soundActive);
}

TEST_F(SettingsRecords, NotifyParamsDefaultsAndCopies) {
    const notifyParams empty;
    EXPECT_EQ(empty.serialize(), "bf\r\nbf\r\nbf\r\nbf\r\ns\r\ni0\r\n");
    EXPECT_EQ(notifyParams::personDefault().serialize(),
              "bf\r\nbf\r\nbf\r\nbf\r\nsPaxtell Status Change\r\ni40\r\n");

    notifyParams original(true, true, true, true, QStringLiteral("Ping"), 70);
    notifyParams copy(original);
    // Changing the copy must not reach the original; once the sound is put back, equal texts show
    // that the other fields were copied too.
    copy.sound = QStringLiteral("Gong");
    EXPECT_EQ(original.sound, "Ping");
    copy.sound = original.sound;
    EXPECT_EQ(copy.serialize(), original.serialize());
}

TEST_F(SettingsRecords, ShortTextsKeepTheFieldsWhoseLinesAreMissing) {
    notifyParams record(false, false, false, false, QStringLiteral("Ping"), 70);
    EXPECT_TRUE(record.unserialize(QStringLiteral("bt\r\nbt\r\nbt")));
    EXPECT_TRUE(record.alert && record.icon);
    EXPECT_FALSE(record.open) << "a line without its CR LF is not read";
    EXPECT_EQ(record.sound, "Ping");
    EXPECT_EQ(record.volume, 70);

    startupItemsState state(false, true);
    // The one line sets launch, while inBackground keeps the true it was built with. A short text
    // is no error, so nothing is reported.
    EXPECT_TRUE(state.unserialize(QStringLiteral("bt\r\n")));
    EXPECT_TRUE(state.launch && state.inBackground);
    EXPECT_TRUE(m_host.shownReports.isEmpty());
}

TEST_F(SettingsRecords, LinesOfAnotherKindConvertToTheFieldsType) {
    notifyParams record;
    // The lines are taken by position whatever their letter: "sTrue" and "i1" give true, "x" gives
    // false, "i12" gives the text "12", and "s33 dB" gives the number it starts with, 33.
    EXPECT_TRUE(record.unserialize(QStringLiteral("sTrue\r\ni1\r\nbt\r\nx\r\ni12\r\ns33 dB\r\n")));
    EXPECT_TRUE(record.alert && record.icon && record.open);
    EXPECT_FALSE(record.soundActive) << "an unreadable line gives the empty value";
    EXPECT_EQ(record.sound, "12");
    EXPECT_EQ(record.volume, 33);
}

TEST_F(SettingsRecords, StartupStateWritesTwoLines) {
    EXPECT_EQ(startupItemsState(true, false).serialize(), "bt\r\nbf\r\n");
    EXPECT_EQ(startupItemsState().serialize(), "bf\r\nbf\r\n");
    const auto stored = std::make_shared<startupItemsState>(true, true);
    EXPECT_EQ(testing::typedString(stored), "ostus.bt\\nbt\\n");
    // The type's name is found whatever its letter case.
    const auto back = testing::readTyped<startupItemsState>(QStringLiteral("OSTUS.bt\\nbf\\n"));
    ASSERT_TRUE(back);
    EXPECT_TRUE(back->launch);
    EXPECT_FALSE(back->inBackground);
}

} // namespace
} // namespace pax
