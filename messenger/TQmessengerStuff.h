#pragma once

#include "messenger/iconPicture.h"

#include <QList>
#include <QString>

namespace pax::TQmessengerStuff {

// The process-wide icon table of the envelopes: an icon text to the index of its picture in
// TQMpictureList. Texts that decode to the same pixels share one index, so the table holds one
// entry per distinct picture however the texts were spelt. The table only grows.
qint32 TQMpictureStore(const QString& iconText);

// The pictures by index; index 0 is the first one stored.
const QList<iconPicture>& TQMpictureList();

// The icon text of the picture at index; "" for an index outside the table.
QString TQMpictureText(qint32 index);

// Empties the table, as before the first call (tests only).
void TQMresetPictureStore();

} // namespace pax::TQmessengerStuff
