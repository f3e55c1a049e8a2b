/*
 * Covers block framing, the header that opens an encrypted stream, and the reader that turns
 * arriving bytes back into plain ones. A block travels as a decimal length, a dot and that many
 * bytes; a header is a type between two tildes followed by one block with the check text. The base
 * TQencryption leaves bytes as they are, so framing can be tested alone, while
 * TQencryptionStandard works from a pass phrase.
 */
#include "net/TQblockReader.h"
#include "net/TQencryptionHeader.h"
#include "net/TQencryptionStandard.h"
#include "tests/net/FakeNode.h"

#include <gtest/gtest.h>

#include <random>

namespace pax {
namespace {

const QString kPass = QStringLiteral("workgroup secret");

// The same count and seed give the same bytes on every run, so a failure can be repeated.
QByteArray someBytes(qsizetype count, unsigned seed = 1) {
    std::mt19937 random(seed);
    QByteArray bytes(count, Qt::Uninitialized);
    for (char& b : bytes) {
        // Keeps the low eight bits, so zero bytes, digits and dots may turn up inside the data and
        // must not be taken for framing.
        b = char(random());
    }
    return bytes;
}

// Feeds the stream to a reader in pieces of the given sizes (cycled) and collects the plain bytes.
QByteArray readAll(TQblockReader& reader, const QByteArray& stream, std::vector<qsizetype> cuts) {
    QByteArray plain;
    qsizetype at = 0;
    // cuts needs at least one entry, and not only zeros, or the loop cannot advance. With cuts of
    // 2 and 7, a stream of 20 bytes is fed as 2, 7, 2, 7, 2.
    for (size_t i = 0; at < stream.size(); ++i) {
        const qsizetype piece = qMin(cuts[i % cuts.size()], stream.size() - at);
        reader.append(stream.sliced(at, piece));
        at += piece;
        QByteArray block;
        // One piece may complete several blocks, so all are taken before more is added. NeedMore
        // and Failed both end this loop, and a failure shows up as bytes missing from the result.
        while (reader.next(block) == TQblockReader::Result::Block) {
            plain += block;
        }
    }
    return plain;
}

TEST(TQencryption, TheBaseFramesItsArgumentUnchanged) {
    const TQencryption base;
    EXPECT_EQ(base.encryptForSend("abc"), "3.abc");
    EXPECT_EQ(base.type(), "");
    EXPECT_EQ(base.decryptBlock("xyz"), QByteArray("xyz"));
    EXPECT_EQ(TQencryption::checkText().size(), 5);
}

TEST(TQencryption, StandardRoundTripsAnyBytesAndFailsClosed) {
    const TQencryptionStandard crypter(kPass);
    EXPECT_EQ(crypter.type(), "std");
    // The explicit length 5 keeps the leading zero byte, which would otherwise end the literal at
    // once and leave an empty array.
    for (const QByteArray& plain : {QByteArray(), QByteArray("\0\r\n~.", 5), someBytes(70000)}) {
        const QByteArray sealed = crypter.encryptBlock(plain);
        // This holds for the empty input too: its sealed form still has bytes of its own.
        EXPECT_NE(sealed, plain);
        EXPECT_EQ(crypter.decryptBlock(sealed), plain);
    }
    QByteArray altered = crypter.encryptBlock("status: in");
    // One flipped bit in the last byte must lose the whole block, not give back a slightly
    // different text.
    altered[altered.size() - 1] = char(altered.back() ^ 1);
    EXPECT_EQ(crypter.decryptBlock(altered), std::nullopt);
    EXPECT_EQ(TQencryptionStandard("other phrase").decryptBlock(crypter.encryptBlock("x")),
              std::nullopt);
}

TEST(TQencryption, PlainLongerThanOnePieceGoesOutAsSeveralBlocks) {
    const TQencryption base;
    // Three bytes over the limit make one full block, whose length prefix is checked below, and a
    // second block of 3 bytes.
    const QByteArray plain = someBytes(TQencryption::maxPlainPiece + 3);
    const QByteArray framed = base.encryptForSend(plain);
    EXPECT_TRUE(framed.startsWith(QByteArray::number(TQencryption::maxPlainPiece) + '.'));
    TQblockReader reader(std::make_shared<TQencryption>());
    EXPECT_EQ(readAll(reader, framed, {framed.size()}), plain);
}

TEST(TQencryptionHeader, AStandardHeaderCarriesTheTypeAndTheCheckBlock) {
    const TQencryptionStandard crypter(kPass);
    const QByteArray header = TQencryptionHeader::build(crypter);
    EXPECT_TRUE(header.startsWith("~std~"));
    // The bytes after the header belong to the next block and must not be counted in
    // parsed.length.
    const auto parsed = TQencryptionHeader::parse(header + "12.next block");
    ASSERT_EQ(parsed.state, TQencryptionHeader::Parsed::State::Complete);
    EXPECT_EQ(parsed.type, "std");
    EXPECT_EQ(parsed.length, header.size());
    EXPECT_EQ(crypter.decryptBlock(parsed.checkBlock), TQencryption::checkText());
}

TEST(TQencryptionHeader, IsAcceptedOnlyOnceItsLastByteHasArrived) {
    testing::FakeNode node;
    node.nodeCrypter = std::make_shared<TQencryptionStandard>(kPass);
    const QByteArray header = TQencryptionHeader::build(*node.nodeCrypter);
    std::shared_ptr<TQencryption> crypter;
    QString error;
    // Every incomplete start of the header gives 0, meaning wait; a crypter chosen earlier would
    // not yet have been tested against the check block.
    for (qsizetype n = 1; n < header.size(); ++n) {
        ASSERT_EQ(TQencryptionHeader::getCrypter(node, header.first(n), crypter, error), 0) << n;
    }
    // The result is the number of bytes used up, so "5.abcde" is left for the block reader.
    EXPECT_EQ(TQencryptionHeader::getCrypter(node, header + "5.abcde", crypter, error),
              header.size());
    EXPECT_EQ(crypter, node.nodeCrypter);
    EXPECT_EQ(error, "");
}

TEST(TQencryptionHeader, TheNodeChoosesOrMakesTheCrypter) {
    struct Case {
        const char* name;
        bool nodeHasCrypter;
        QString senderPass;
        QString headerType;
        bool clientGivesNoReason;
        QString expectedError;
        // Whether the node has a crypter after the call. One made on demand is kept only if it
        // passes the check, while a node's own crypter survives a sender with the wrong phrase.
        bool nodeKeepsACrypter;
    };
    const Case cases[] = {
        {"own crypter, any type", true, kPass, "whatever", false, "", true},
        {"made on demand", false, kPass, "std", false, "", true},
        {"made, wrong pass phrase: not kept", false, "other phrase", "std", false,
         "unable to decrypt test string", false},
        {"own crypter, wrong pass phrase", true, "other phrase", "std", false,
         "unable to decrypt test string", true},
        {"unknown type", false, kPass, "rot13", false, "unknown encryption type", false},
        {"no reason given", false, kPass, "rot13", true, "unknown error while creating decrypter",
         false},
    };
    for (const Case& c : cases) {
        testing::FakeNodeClient client;
        client.giveNoReason = c.clientGivesNoReason;
        testing::FakeNode node;
        node.client = &client;
        if (c.nodeHasCrypter) {
            node.nodeCrypter = std::make_shared<TQencryptionStandard>(kPass);
        }
        const TQencryptionStandard sender(c.senderPass);
        // Put together by hand, because build takes the type from the crypter and these cases need
        // types that do not match the sender.
        const QByteArray header =
            '~' + c.headerType.toUtf8() + '~' + sender.encryptForSend(TQencryption::checkText());
        std::shared_ptr<TQencryption> crypter;
        QString error;
        // A refused header is used up in full as well, so the return value does not tell success
        // from failure; error and crypter do.
        EXPECT_EQ(TQencryptionHeader::getCrypter(node, header, crypter, error), header.size())
            << c.name;
        EXPECT_EQ(error, c.expectedError) << c.name;
        EXPECT_EQ(crypter != nullptr, c.expectedError.isEmpty()) << c.name;
        EXPECT_EQ(node.nodeCrypter != nullptr, c.nodeKeepsACrypter) << c.name;
        // The client is asked once, and only if the node has no crypter, even when the type turns
        // out to be unknown.
        EXPECT_EQ(client.askedTypes.size(), c.nodeHasCrypter ? 0 : 1) << c.name;
    }
}

TEST(TQencryptionHeader, MalformedOrOversizeHeadersAreRefusedNotAwaited) {
    testing::FakeNode node;
    node.nodeCrypter = std::make_shared<TQencryption>();
    const QByteArray longType(TQencryptionHeader::maxTypeBytes + 1, 't');
    // In order: a letter in the length, no digits, eleven digits, a length too large for a check
    // block, and an overlong type without and with its closing tilde. None can be mended by later
    // bytes, so returning 0 would leave the connection waiting for nothing.
    const QByteArray cases[] = {
        "~std~1a.",   "~std~.",       "~std~12345678901",
        "~std~5000.", '~' + longType, '~' + longType + "~5.PXTok",
    };
    for (const QByteArray& header : cases) {
        std::shared_ptr<TQencryption> crypter;
        QString error;
        EXPECT_EQ(TQencryptionHeader::getCrypter(node, header, crypter, error), header.size())
            << header.constData();
        EXPECT_EQ(error, "bad cryptformat") << header.constData();
        EXPECT_EQ(crypter, nullptr);
    }
    std::shared_ptr<TQencryption> crypter;
    QString error;
    // Ten digits are still allowed and the dot may be next, so this one waits where eleven digits
    // were refused.
    EXPECT_EQ(TQencryptionHeader::getCrypter(node, "~std~1234567890", crypter, error), 0);
}

TEST(TQblockReader, BlocksSplitAnywhereGiveThePlainBytesInOrder) {
    const auto crypter = std::make_shared<TQencryptionStandard>(kPass);
    const QByteArray plain = someBytes(5000, 7);
    QByteArray stream;
    // 5000 bytes in steps of 1234 make four full blocks and a last one of 64.
    for (qsizetype at = 0; at < plain.size(); at += 1234) {
        stream +=
            crypter->encryptForSend(plain.sliced(at, qMin<qsizetype>(1234, plain.size() - at)));
    }
    // An empty block in front must add no plain bytes and must not stop the reading of the blocks
    // behind it.
    stream.insert(0, "0.");
    // Single bytes split every prefix, 2 and 7 cut at uneven places, and 100000 hands over the
    // whole stream at once.
    for (const std::vector<qsizetype>& cuts : {std::vector<qsizetype>{1}, {2, 7}, {100000}}) {
        TQblockReader reader(crypter);
        EXPECT_EQ(readAll(reader, stream, cuts), plain);
        EXPECT_EQ(reader.buffered(), 0);
    }
}

TEST(TQblockReader, BadPrefixesAreRefusedAndTenDigitsWait) {
    struct Case {
        QByteArray stream;
        TQblockReader::Result result;
        QString error;
    };
    // Only the prefix is fed: the length is refused before any of the block has arrived, so the
    // reader never collects that much.
    const QByteArray tooLarge = QByteArray::number(TQencryption::maxBlockBytes + 1) + '.';
    const Case cases[] = {
        {"12", TQblockReader::Result::NeedMore, ""},
        {"1234567890", TQblockReader::Result::NeedMore, ""},
        {"12345678901", TQblockReader::Result::Failed, "bad cryptformat"},
        {"1a.", TQblockReader::Result::Failed, "bad cryptformat"},
        {".abc", TQblockReader::Result::Failed, "bad cryptformat"},
        {tooLarge, TQblockReader::Result::Failed, "block too large"},
        {"3.abc", TQblockReader::Result::Failed, "unable to decrypt block"},
    };
    for (const Case& c : cases) {
        TQblockReader reader(std::make_shared<TQencryptionStandard>(kPass));
        reader.append(c.stream);
        QByteArray plain;
        EXPECT_EQ(reader.next(plain), c.result) << c.stream.constData();
        EXPECT_EQ(reader.error(), c.error) << c.stream.constData();
    }
}

TEST(TQblockReader, APrefixCompletedLaterReadsAsOneBlock) {
    TQblockReader reader(std::make_shared<TQencryption>());
    QByteArray plain;
    reader.append("12");
    EXPECT_EQ(reader.next(plain), TQblockReader::Result::NeedMore);
    // Completes the prefix 12 but brings only 6 of its bytes, so the reader has to remember the
    // length or read it again.
    reader.append(".hello ");
    EXPECT_EQ(reader.next(plain), TQblockReader::Result::NeedMore);
    // The remaining 6 bytes finish the block, and "3." stays behind as the start of the next one.
    reader.append("world!3.");
    ASSERT_EQ(reader.next(plain), TQblockReader::Result::Block);
    EXPECT_EQ(plain, "hello world!");
    EXPECT_EQ(reader.next(plain), TQblockReader::Result::NeedMore);
}

} // namespace
} // namespace pax
