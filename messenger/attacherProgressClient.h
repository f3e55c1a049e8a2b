#pragma once

#include <QString>

namespace pax {

// Told of the writing of an attachment bundle by the attacher's owner. Item or ItemLength may
// throw userCancelException to stop the writing: no bundle is left behind.
class attacherProgressClient {
public:
    virtual ~attacherProgressClient() = default;
    // The file whose bytes are written next, as a caption ("Attaching: name").
    virtual void attacherProgressClientItem(const QString& caption) = 0;
    // That file's data length in bytes.
    virtual void attacherProgressClientItemLength(qint32 length) = 0;
    // Bundling starts; the caption is "Attaching Files".
    virtual void attacherProgressClientStarting(const QString& caption) = 0;
    // Bundling ended: with a bundle, abandoned or cancelled.
    virtual void attacherProgressClientFinished() = 0;
};

} // namespace pax
