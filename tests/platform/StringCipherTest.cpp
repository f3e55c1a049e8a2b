/*
 * Checks encryption under a pass phrase: bytes come back unchanged, a wrong phrase or an altered
 * byte is refused, and equal input gives different output each time. A refusal shows as an empty
 * result with the flag set to false.
 */
#include "platform/StringCipher.h"

#include <QList>
#include <QRandomGenerator>

#include <gtest/gtest.h>

namespace pax {
namespace {

QByteArray randomBytes(qsizetype size) {
    QByteArray bytes(size, Qt::Uninitialized);
    // The fixed seed gives the same bytes on each run, so a failure can be repeated.
    QRandomGenerator generator(42);
    for (auto& byte : bytes) {
        byte = char(generator.bounded(256));
    }
    return bytes;
}

TEST(StringCipher, RoundTripsAnyBytes) {
    const QList<QByteArray> samples = {QByteArray(), QByteArray("\0\r\n\xff", 4),
                                       "logLevel\r\ni4\r\n", randomBytes(1024 * 1024)};
    for (const QByteArray& plain : samples) {
        bool ok = false;
        EXPECT_EQ(StringCipher::Decrypt(StringCipher::Encrypt(plain, "velmont"), "velmont", 0, &ok),
                  plain);
        // The empty sample decrypts to an empty array, just as a refusal does, so the flag is
        // needed to tell them apart.
        EXPECT_TRUE(ok) << plain.size();
    }
}

TEST(StringCipher, WrongPassPhraseOrChangedByteFails) {
    const QByteArray sealed = StringCipher::Encrypt("the roster", QString::fromUtf8("pässword"));
    // Starts as true so that a call which leaves the flag alone fails the test.
    bool ok = true;
    EXPECT_TRUE(StringCipher::Decrypt(sealed, "password", 0, &ok).isEmpty());
    EXPECT_FALSE(ok);

    for (qsizetype position : {qsizetype(0), qsizetype(24), sealed.size() - 1}) {
        QByteArray altered = sealed;
        // Flips one bit, the smallest change possible, at the start, inside and at the end.
        altered[position] = char(altered[position] ^ 1);
        ok = true;
        EXPECT_TRUE(
            StringCipher::Decrypt(altered, QString::fromUtf8("pässword"), 0, &ok).isEmpty());
        EXPECT_FALSE(ok) << position;
    }
    ok = true;
    EXPECT_TRUE(StringCipher::Decrypt("short", "password", 0, &ok).isEmpty());
    EXPECT_FALSE(ok);
}

TEST(StringCipher, TwoEncryptionsOfOneTextDiffer) {
    EXPECT_NE(StringCipher::Encrypt("same", "k"), StringCipher::Encrypt("same", "k"));
}

} // namespace
} // namespace pax
