#pragma once

#include "storage/fileHash.h"

namespace pax {

// A settings-format store that brings itself up when made: it loads its file when the file
// exists, and otherwise puts in its defaults (setDefault) and writes the file at once.
// A subclass that overrides setDefault constructs its base with the protected constructor and
// calls loadOrWriteDefaults() at the end of its own constructor, where its override is in force.
class selfLoadFileHash : public fileHash {
public:
    explicit selfLoadFileHash(const QString& file,
                              const QString& fileType = QStringLiteral("????"));

    // Puts the default pairs into the table with set; does nothing here.
    virtual void setDefault() {}

protected:
    struct Deferred {};
    selfLoadFileHash(const QString& file, const QString& fileType, Deferred);
    void loadOrWriteDefaults();
};

} // namespace pax
