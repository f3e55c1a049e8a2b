/*
 * Loads the root dictionary of a property list into memory; the lookups answer from that copy, so
 * a later change of the file shows only after another Load.
 */
#include "platform/system/plistFile.h"

#include "core/Exceptions.h"
#include "platform/system/plistStuff.h"

#include <QFile>

namespace pax {

plistFile::plistFile(const QString& file) : myFile(file) {
    Load();
}

void plistFile::Load() {
    // Cleared before anything can return or throw, so a missing or unreadable file never leaves
    // the entries of an earlier load.
    myD.clear();
    QFile file(myFile);
    if (!file.exists()) {
        return;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        throw IOException("cannot open the property list");
    }
    const Variant root = plistStuff::readPropertyList(file.readAll());
    if (const auto entries = root.objectAs<Dictionary>()) {
        myD = *entries;
    }
}

Variant plistFile::value(const QString& key) const {
    if (!myD.hasKey(key)) {
        throw KeyNotFoundException(key.toStdString());
    }
    return myD.value(key);
}

QString plistFile::key(qsizetype index) const {
    if (index < 0 || index >= myD.count()) {
        throw OutOfBoundsException("no property-list key at that index");
    }
    return myD.keyAt(index);
}

} // namespace pax
