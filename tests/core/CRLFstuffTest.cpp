/*
 * Checks an escaping that lets text with CR LF pairs be written without one: a backslash is
 * doubled, and a pair becomes a backslash and n. Fixed texts pin the format for QString and
 * QByteArray. Generated texts then show that decoding undoes encoding.
 */
#include "core/CRLFstuff.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace pax {
namespace {

using namespace CRLFstuff;

TEST(CRLFstuff, EscapesOnlyBackslashesAndCRLFPairs) {
    // CR CR LF LF CR holds one pair, so the first CR and the last LF and CR pass through
    // unescaped.
    const struct {
        const char* plain;
        const char* escaped;
    } cases[] = {
        {"", ""},         {"a\\b\r\nc", "a\\\\b\\nc"},
        {"\\n", "\\\\n"}, {"\r\r\n\n\r", "\r\\n\n\r"},
        {"\n\r", "\n\r"}, {"\\", "\\\\"},
    };
    for (const auto& c : cases) {
        const QByteArray plain(c.plain), escaped(c.escaped);
        EXPECT_EQ(CRLFencoder(QString::fromLatin1(plain)), QString::fromLatin1(escaped)) << c.plain;
        EXPECT_EQ(CRLFdecoder(QString::fromLatin1(escaped)), QString::fromLatin1(plain));
        EXPECT_EQ(CRLFencoder(plain), escaped);
        EXPECT_EQ(CRLFdecoder(escaped), plain);
    }
}

TEST(CRLFstuff, DecoderKeepsWhatNoEncoderWrites) {
    EXPECT_EQ(CRLFdecoder(QStringLiteral("\\x\\")), "\\x\\");
    // Read from the left, the first two backslashes make one and the third belongs to the n.
    EXPECT_EQ(CRLFdecoder(QStringLiteral("\\\\\\n")), "\\\r\n");
}

// Every text of up to six characters over the letters that matter comes back exactly and is
// written without a CR LF.
TEST(CRLFstuff, EveryShortTextRoundTrips) {
    const QString alphabet = QStringLiteral("\\\r\nnx");
    QStringList level{QString()};
    for (int length = 1; length <= 6; ++length) {
        QStringList longer;
        for (const QString& text : level) {
            for (const QChar c : alphabet) {
                longer.append(text + c);
            }
        }
        for (const QString& text : longer) {
            const QString escaped = CRLFencoder(text);
            ASSERT_FALSE(escaped.contains(QStringLiteral("\r\n"))) << text.toStdString();
            ASSERT_EQ(CRLFdecoder(escaped), text);
        }
        // The next round extends these texts by one letter, so the sixth round checks 5^6 = 15625
        // of them.
        level = longer;
    }
}

TEST(CRLFstuff, AppendingKeepsWhatIsThere) {
    QString out = QStringLiteral("s");
    appendEncoded(out, u"\r\n");
    appendDecoded(out, u"\\n");
    EXPECT_EQ(out, "s\\n\r\n");
}

} // namespace
} // namespace pax
