/*
 * Checks the one-line text form of values: a letter for the kind, followed by the value, with
 * backslashes and CR LF pairs escaped in strings and objects. Tests write values, read texts back
 * and do both in turn, also for objects nested in objects. Objects are read through factories
 * registered by type name in a table shared by the whole program, so the fixture fills it before a
 * test and resets it afterwards. Exceptions thrown inside end up as reports in the recording host,
 * and the caller just gets false.
 */
#include "core/SerializableStuff.h"

#include "tests/support/RecordingReportHost.h"
#include "tests/support/typedLineRecord.h"

#include <gtest/gtest.h>

#include <limits>

namespace pax {
namespace {

using namespace SerializableStuff;
using testing::typedLineRecord;
using testing::typedLineRecordFactory;

// Keeps the registered factory at hand so that a test can make it refuse or throw, and can count
// the objects it made.
class TypedStrings : public ::testing::Test {
protected:
    void SetUp() override { m_factory = testing::registerTypedLineRecords({"rec", "windowState"}); }
    void TearDown() override { resetSerializableFactories(); }

    static QString typed(const Variant& value) {
        // A starting text that no typed form matches makes a result that was not written easy to
        // spot.
        QString text = QStringLiteral("untouched");
        EXPECT_TRUE(variantToTypedString(value, text));
        return text;
    }
    static Variant read(const QString& typedString) {
        Variant value;
        EXPECT_TRUE(typedStringToVariant(typedString, value)) << typedString.toStdString();
        return value;
    }

    RecordingReportHost m_host;
    std::shared_ptr<typedLineRecordFactory> m_factory;
};

TEST_F(TypedStrings, WritesEachKindWithItsTag) {
    // A fraction is rounded, so 2.5 gives f3, and colour parts are brought into 0 to 255, so 300
    // and -4 become 255 and 0. A lone CR or LF is not escaped.
    const struct {
        Variant value;
        const char* expected;
    } cases[] = {
        {QString("a\\b\r\nc"), "sa\\\\b\\nc"},
        {QString(""), "s"},
        {QString("lone\r and \n, end\r"), "slone\r and \n, end\r"},
        {qint32(-7), "i-7"},
        {qint32(0), "i0"},
        {std::numeric_limits<qint32>::max(), "i2147483647"},
        {true, "bt"},
        {false, "bf"},
        {1234567.0, "f1234567"},
        {2.5, "f3"}, // the fraction is not kept
        {Color{255, 128, 0}, "c255.128.0"},
        {Color{300, -4, 7}, "c255.0.7"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(typed(c.value), QString::fromUtf8(c.expected)) << c.expected;
    }
}

TEST_F(TypedStrings, ValuesWithoutTypedFormAreRefused) {
    QString text = QStringLiteral("untouched");
    EXPECT_FALSE(variantToTypedString(Variant(), text));
    EXPECT_FALSE(variantToTypedString(Variant(std::make_shared<PObject>()), text));
    EXPECT_EQ(text, "untouched");
    // A value without a typed form still takes up a line, an empty one.
    EXPECT_EQ(serializeToString(Variant()), "\r\n");
    EXPECT_EQ(serializeToString(qint32(4)), "i4\r\n");
}

TEST_F(TypedStrings, ReadsEachTagIgnoringLetterCase) {
    // Numbers are read as far as they go: i12abc gives 12, iabc gives 0, and a too large integer
    // stops at the maximum. A boolean is true just for a single t in either case. A colour needs
    // exactly three parts, or it becomes the default one.
    const struct {
        const char* typed;
        Variant expected;
    } cases[] = {
        {"sa\\\\b\\nc", QString("a\\b\r\nc")},
        {"s", QString("")},
        {"s\\\\n", QString("\\n")},
        {"sends in \\", QString("ends in \\")},
        {"s\\x", QString("\\x")},
        {"Shello", QString("hello")},
        {"i-7", qint32(-7)},
        {"I2147483647", std::numeric_limits<qint32>::max()},
        {"i", qint32(0)},
        {"iabc", qint32(0)},
        {"i12abc", qint32(12)},
        {"i99999999999", std::numeric_limits<qint32>::max()},
        {"bt", true},
        {"bT", true},
        {"Bt", true},
        {"btrue", false},
        {"b", false},
        {"f86400", 86400.0},
        {"fnope", 0.0},
        {"c255.128.0", Color{255, 128, 0}},
        {"C1.2", Color{}},
        {"c1.2.3.4", Color{}},
        {"c999.-3.x", Color{255, 0, 0}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(read(QString::fromUtf8(c.typed)), c.expected) << c.typed;
    }
}

TEST_F(TypedStrings, UnknownTagsAndTheEmptyTextLeaveTheValue) {
    // An unknown tag is refused before the value is touched, unlike an object that cannot be made,
    // which sets the value to Nil.
    for (const char* text : {"", "x5", "\r\n"}) {
        Variant value = qint32(99);
        EXPECT_FALSE(typedStringToVariant(QString::fromUtf8(text), value)) << text;
        EXPECT_EQ(value, Variant(qint32(99)));
    }
}

TEST_F(TypedStrings, TextRoundTripsThroughEveryEscape) {
    // The first text is a real backslash and n; without doubling the backslash it would come back
    // as CR LF.
    for (const QString& text : {QString("\\n"), QString("\r\n\r\n\\\\"), QString("\r\r\n\n"),
                                QString::fromUtf8("ünï\\cødé\r\n")}) {
        EXPECT_EQ(read(typed(text)), Variant(text));
        EXPECT_FALSE(typed(text).contains("\r\n"));
    }
}

TEST_F(TypedStrings, ObjectsWriteTheirTypeAndEscapedLines) {
    auto state = std::make_shared<typedLineRecord>(QStringLiteral("windowState"));
    state->fields = {qint32(90), qint32(120), qint32(428), qint32(460), true};
    // After the type name and a dot, each field is a serialized line whose CR LF is escaped, so
    // the whole object stays on one line.
    EXPECT_EQ(typed(state), "owindowState.i90\\ni120\\ni428\\ni460\\nbt\\n");

    const auto back = read(typed(state)).objectAs<typedLineRecord>();
    ASSERT_TRUE(back);
    EXPECT_EQ(back->type(), "windowState");
    EXPECT_EQ(back->fields, state->fields);
}

TEST_F(TypedStrings, EachNestingLevelDoublesTheEscapes) {
    auto inner = std::make_shared<typedLineRecord>();
    inner->fields = {QString("a\\b\r\nc")};
    // The one backslash becomes two in the string and four in the object. The CR LF inside the
    // string becomes \n and then \\n, while the line end after the field is escaped once.
    EXPECT_EQ(typed(inner), "orec.sa\\\\\\\\b\\\\nc\\n");

    auto outer = std::make_shared<typedLineRecord>();
    outer->fields = {inner, qint32(3)};
    const auto back = read(typed(outer)).objectAs<typedLineRecord>();
    ASSERT_TRUE(back);
    ASSERT_EQ(back->fields.size(), 2);
    EXPECT_EQ(back->fields[0].objectAs<typedLineRecord>()->fields, inner->fields);
    EXPECT_EQ(back->fields[1], Variant(qint32(3)));
}

TEST_F(TypedStrings, ObjectsThatCannotBeMadeOrReadGiveNil) {
    Variant value = qint32(1);
    // A missing dot and a factory that refuses the text both count as handled and return true with
    // Nil. An unregistered type returns false, also with Nil.
    EXPECT_TRUE(typedStringToVariant(QStringLiteral("orecWithoutDot"), value));
    EXPECT_TRUE(value.isNil());

    value = qint32(1);
    EXPECT_FALSE(typedStringToVariant(QStringLiteral("onotRegistered.i1\\n"), value));
    EXPECT_TRUE(value.isNil());

    m_factory->refuseText = true;
    value = qint32(1);
    EXPECT_TRUE(typedStringToVariant(QStringLiteral("orec.i1\\n"), value));
    EXPECT_TRUE(value.isNil());
    // None of the three counts as an exception, so nothing is reported.
    EXPECT_TRUE(m_host.shownReports.isEmpty());
}

TEST_F(TypedStrings, TagsAreCaseBlindAndALaterRegistrationReplaces) {
    EXPECT_TRUE(read(QStringLiteral("oREC.")).objectAs<typedLineRecord>());
    EXPECT_EQ(m_factory->made, 1);

    auto second = std::make_shared<typedLineRecordFactory>();
    // Differs from "rec" in case, yet replaces that entry. The counts below show that the new
    // factory made the object and the old one was not asked.
    RegisterSerializableFactory(QStringLiteral("Rec"), second);
    EXPECT_TRUE(NewSerializableObject(QStringLiteral("rec")));
    EXPECT_EQ(second->made, 1);
    EXPECT_EQ(m_factory->made, 1);
    EXPECT_FALSE(NewSerializableObject(QStringLiteral("other")));
}

TEST_F(TypedStrings, FailuresInsideReportToTheExceptionReporter) {
    auto record = std::make_shared<typedLineRecord>();
    record->throwOnUse = true;
    QString text = QStringLiteral("untouched");
    EXPECT_FALSE(variantToTypedString(record, text));
    EXPECT_EQ(text, "untouched");

    m_factory->throwOnUse = true;
    Variant value;
    EXPECT_FALSE(typedStringToVariant(QStringLiteral("orec.i1\\n"), value));

    // With no factories at all, asking for an object is an error and is reported, whereas an
    // unknown type among registered ones is not.
    resetSerializableFactories();
    EXPECT_FALSE(typedStringToVariant(QStringLiteral("orec.i1\\n"), value));
    EXPECT_TRUE(value.isNil());

    // One report for writing, one for reading and one for the emptied table, in that order; the
    // indexes below depend on it.
    ASSERT_EQ(m_host.shownReports.size(), 3);
    EXPECT_TRUE(m_host.shownReports[0].startsWith(
        "OutOfBoundsException in SerializableStuff.variantToTypedString:  "));
    EXPECT_TRUE(m_host.shownReports[1].startsWith(
        "OutOfBoundsException in SerializableStuff.typedStringToVariant:  "));
    EXPECT_TRUE(m_host.shownReports[2].startsWith(
        "NilObjectException in SerializableStuff.NewSerializableObject:  "));
    EXPECT_EQ(m_host.quitCodes, std::vector<int>({0, 0, 0}));
}

TEST_F(TypedStrings, UnserializeFromStringReadsOneLine) {
    QString text = QStringLiteral("i123\r\nrest");
    Variant value;
    // The result counts the line with its end: four characters and CR LF make 6. With false the
    // text stays as it was, with true the line is taken off.
    EXPECT_EQ(unserializeFromString(text, value, false), 6);
    EXPECT_EQ(text, "i123\r\nrest");
    EXPECT_EQ(value, Variant(qint32(123)));

    EXPECT_EQ(unserializeFromString(text, value, true), 6);
    EXPECT_EQ(text, "rest");
    // "rest" has no line end, so nothing is read and nothing removed.
    EXPECT_EQ(unserializeFromString(text, value, true), 0);
    EXPECT_EQ(text, "rest");

    text = QStringLiteral("x5\r\nbt\r\n");
    // An unknown tag still uses up its line, so a reader can go on with the next one, but the
    // value keeps the earlier 123.
    EXPECT_EQ(unserializeFromString(text, value, true), 4);
    EXPECT_EQ(value, Variant(qint32(123)));
    EXPECT_EQ(text, "bt\r\n");
}

} // namespace
} // namespace pax
