#pragma once

#include <QString>

namespace pax::fHashNames {

// The longest file name, in UTF-8 bytes, that a store gives a key's file.
constexpr qsizetype kMaxNameBytes = 255;

// The file name of a key: always one name inside the store's folder (never "", ".", "..", never
// holding "/" or a control character, and it reads back from the folder unchanged), reversed
// exactly by keyOf. The name may pass
// kMaxNameBytes; the store refuses such keys.
QString fileNameOf(const QString& key);

// The key a file name stands for. Names the store did not write (foreign files) read as
// themselves, except where they hold an escape.
QString keyOf(const QString& fileName);

} // namespace pax::fHashNames
