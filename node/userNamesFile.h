#pragma once

#include "storage/fileHash.h"

namespace pax {

// A settings file keyed by user name that the directory keeps beside its own: loaded when made,
// saved by every change (journalled: the change is appended), and never written before its
// first change.
class userNamesFile : public fileHash {
public:
    explicit userNamesFile(const QString& file);

protected:
    // Removes the name and saves; nothing (and no save) when it is not held.
    void forgetName(const QString& name);
};

} // namespace pax
