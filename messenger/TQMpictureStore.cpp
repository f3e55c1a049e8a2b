/*
 * Gives icon texts small numbers and turns the numbers back into text. A text is looked up in a
 * hash by the characters the decoder reads, and when new it is decoded, appended to the list and
 * entered in the hash under its list position. Going back, the picture at that position writes its
 * own text. The pixel decoder here keeps plain iconPicture values.
 */
#include "messenger/TQMpictureStore.h"

#include "messenger/iconPicture.h"
#include "net/TQstuff.h"

#include <stdexcept>

namespace pax {

namespace {

class pixelIcon : public TQMpicture {
public:
    explicit pixelIcon(const iconPicture& pixels) : m_pixels(pixels) {}
    QString encodeIcon() const override { return m_pixels.toText(); }

private:
    iconPicture m_pixels;
};

class pixelIconDecoder : public TQMpictureDecoder {
public:
    std::shared_ptr<const TQMpicture> decodeIcon(const QString& text) override {
        return std::make_shared<pixelIcon>(iconPicture::fromText(text));
    }
};

} // namespace

std::shared_ptr<TQMpictureDecoder> makePixelIconDecoder() {
    return std::make_shared<pixelIconDecoder>();
}

TQMpictureStore::TQMpictureStore(std::shared_ptr<TQMpictureDecoder> decoder)
    : m_decoder(std::move(decoder)) {}

qint32 TQMpictureStore::store(const QString& iconText) {
    // The decoder never reads further, so a longer text adds nothing but size to the key.
    const QString key = iconText.left(iconPicture::textLength);
    // Looked up before the size check, so a text already in the table keeps getting its index when
    // the table is full.
    if (const auto found = m_pictureStorage.constFind(key); found != m_pictureStorage.cend()) {
        return *found;
    }
    if (m_pictureList.size() >= maxPictures) {
        if (!m_reportedFull) {
            m_reportedFull = true;
            TQNlog(3, QStringLiteral("TQmessengerStuff"),
                   QStringLiteral("Icon table full: new message icons are not kept"));
        }
        return -1;
    }
    std::shared_ptr<const TQMpicture> picture = m_decoder->decodeIcon(key);
    if (!picture) {
        throw std::runtime_error("the icon decoder gave no picture");
    }
    // List and hash change only once a picture is there, so a decoder that throws or gives null
    // leaves both as they were.
    m_pictureList.append(std::move(picture));
    const qint32 index = qint32(m_pictureList.size() - 1);
    m_pictureStorage.insert(key, index);
    return index;
}

QString TQMpictureStore::pictureText(qint32 index) const {
    // The -1 that store gives for a full table lands here as an empty text.
    return index >= 0 && index < m_pictureList.size() ? m_pictureList.at(index)->encodeIcon()
                                                      : QString();
}

} // namespace pax
