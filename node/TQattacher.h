#pragma once

#include <QString>

#include <memory>

namespace pax {

class fileRef;
class Serializable;

// A bundle of attached files written for one message: the bundle file and its catalog.
struct TQattachments {
    std::shared_ptr<fileRef> bundle;
    std::shared_ptr<Serializable> catalog;
};

// The builder of an outgoing message's attachment bundle, made by the messenger.
class TQattacher {
public:
    virtual ~TQattacher() = default;
    virtual qint32 getCount() const = 0;
    // The attached files' names joined by separator.
    virtual QString getText(const QString& separator) const = 0;
    // Writes the bundle into folder; kind is "none" or "macbin".
    virtual TQattachments bundleAttachments(const QString& folder, bool compress,
                                            const QString& kind) = 0;
};

} // namespace pax
