#pragma once

#include "core/Dictionary.h"
#include "core/Variant.h"

#include <QString>

namespace pax {

// The top-level entries of an XML property-list file, read once when it is made.
class plistFile {
public:
    // A missing file gives no entries, as does a list whose root is no dictionary. Throws
    // NilObjectException for a file that is no readable XML property list, IOException for
    // one that cannot be opened.
    explicit plistFile(const QString& file);

    void Load();

    // Throws KeyNotFoundException for a key that is not there.
    Variant value(const QString& key) const;
    qsizetype count() const { return myD.count(); }
    // Throws OutOfBoundsException for an index outside 0 to count() - 1.
    QString key(qsizetype index) const;
    const Dictionary& entries() const { return myD; }

private:
    QString myFile;
    Dictionary myD;
};

} // namespace pax
