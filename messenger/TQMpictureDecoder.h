#pragma once

#include <QString>

#include <memory>

namespace pax {

// A decoded envelope icon. The engine only keeps it and writes it back as text; the windows'
// decoder gives pictures they can draw.
class TQMpicture {
public:
    virtual ~TQMpicture() = default;
    // The icon text of the picture: iconPicture::textLength upper-case hexadecimal digits.
    virtual QString encodeIcon() const = 0;
};

// Turns icon texts into pictures. The engine links no picture library: the application hands in
// a decoder over its icon codec, and without one the engine's own pixel decoder serves.
class TQMpictureDecoder {
public:
    virtual ~TQMpictureDecoder() = default;
    // The picture of an icon text; never null. Reads at most the first iconPicture::textLength
    // characters, so texts that share them give the same picture.
    virtual std::shared_ptr<const TQMpicture> decodeIcon(const QString& text) = 0;
};

// The engine's decoder: pictures as plain pixels (iconPicture).
std::shared_ptr<TQMpictureDecoder> makePixelIconDecoder();

} // namespace pax
