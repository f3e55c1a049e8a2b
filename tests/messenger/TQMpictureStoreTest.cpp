#include "messenger/TQMpictureStore.h"
#include "core/betaStuff.h"
#include "messenger/TQmessengerStuff.h"
#include "messenger/iconPicture.h"
#include "tests/messenger/EnvelopeTypes.h"
#include "tests/support/RecordingReportHost.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace pax {
namespace {

// A picture that names the text it was decoded from.
class namedPicture : public TQMpicture {
public:
    explicit namedPicture(QString text) : m_text(std::move(text)) {}
    QString encodeIcon() const override { return QStringLiteral("picture of ") + m_text; }

private:
    QString m_text;
};

// Records every text it decodes; throws for the text "broken".
class CountingDecoder : public TQMpictureDecoder {
public:
    std::shared_ptr<const TQMpicture> decodeIcon(const QString& text) override {
        decoded.append(text);
        if (text == QStringLiteral("broken")) {
            throw std::runtime_error("unreadable icon");
        }
        return std::make_shared<namedPicture>(text);
    }
    QStringList decoded;
};

class TQMpictureStoreTest : public ::testing::Test {
protected:
    testing::EnvelopeTypes types; // the log captured, the process-wide table put back
    std::shared_ptr<CountingDecoder> decoder = std::make_shared<CountingDecoder>();
    TQMpictureStore store{decoder};
};

TEST_F(TQMpictureStoreTest, EachNewTextIsDecodedOnceAndKeepsItsIndex) {
    const QString longText(iconPicture::textLength, u'A');
    const struct {
        QString text;
        qint32 index;
        qsizetype decodes; // decodings so far
    } steps[] = {
        {"FF0000", 0, 1},
        {"00FF00", 1, 2},
        {"FF0000", 0, 2},
        {"ff0000", 2, 3}, // another text, though the same pixels
        {"", 3, 4},
        {longText, 4, 5},
        {longText + "beyond the last pixel", 4, 5}, // the decoder never reads that far
        {"00FF00", 1, 5},
    };
    for (const auto& step : steps) {
        EXPECT_EQ(store.store(step.text), step.index) << step.text.left(20).toStdString();
        EXPECT_EQ(decoder->decoded.size(), step.decodes) << step.text.left(20).toStdString();
    }
    EXPECT_EQ(decoder->decoded.last(), longText);
    EXPECT_EQ(store.pictures().size(), 5);
    EXPECT_EQ(store.pictureText(1), "picture of 00FF00");
    EXPECT_EQ(store.pictureText(5), "");
    EXPECT_EQ(store.pictureText(-1), "");
}

TEST_F(TQMpictureStoreTest, AFullTableKeepsItsPicturesAndTakesNoMore) {
    for (qint32 i = 0; i < TQMpictureStore::maxPictures; ++i) {
        ASSERT_EQ(store.store(QString::number(i)), i);
    }
    EXPECT_EQ(store.store("one more"), -1);
    EXPECT_EQ(store.store("and another"), -1);
    EXPECT_EQ(decoder->decoded.size(), TQMpictureStore::maxPictures); // neither was decoded
    EXPECT_EQ(store.store("7"), 7);
    EXPECT_EQ(store.pictures().size(), TQMpictureStore::maxPictures);
    EXPECT_EQ(types.text().count("Icon table full"), 1);
}

TEST_F(TQMpictureStoreTest, TheProcessTableUsesTheDecoderHandedIn) {
    TQmessengerStuff::TQMsetPictureDecoder(decoder);
    EXPECT_EQ(TQmessengerStuff::TQMpictureStore("0000FF"), 0);
    EXPECT_EQ(TQmessengerStuff::TQMpictureStore("0000FF"), 0);
    EXPECT_EQ(TQmessengerStuff::TQMpictureText(0), "picture of 0000FF");
    EXPECT_EQ(decoder->decoded, QStringList{"0000FF"});

    // A failing decoding: reported when the program itself asked, ending only the handling when
    // a peer's input brought the text.
    {
        RecordingReportHost host;
        EXPECT_EQ(TQmessengerStuff::TQMpictureStore("broken"), -1);
        ASSERT_EQ(host.shownReports.size(), 1);
        EXPECT_TRUE(host.shownReports[0].contains("TQmessengerStuff:TQMpictureStore"));
    }
    {
        const betaStuff::PeerInputScope peerInput;
        EXPECT_THROW(TQmessengerStuff::TQMpictureStore("broken"), betaStuff::PeerInputFailure);
    }
    EXPECT_EQ(TQmessengerStuff::TQMpictureList().size(), 1);
}

} // namespace
} // namespace pax
