#pragma once

#include <QString>

namespace pax {

// Where the catalog takes an entry's icon from: the windows draw a file's icon at 16 by 16 and
// give it as the icon codec's text, so the engine needs no picture library.
class attachmentIconSource {
public:
    virtual ~attachmentIconSource() = default;
    // The icon text of the file or folder at path (iconPicture::textLength hexadecimal digits).
    virtual QString iconText(const QString& path) = 0;
};

} // namespace pax
