#pragma once

#include "messenger/TQMpictureStore.h"

#include <QList>
#include <QString>

#include <memory>

namespace pax::TQmessengerStuff {

// The process-wide icon table of the envelopes (a TQMpictureStore): an icon text to the index of
// its picture in TQMpictureList. -1 when the table is full or the decoding failed; a failure is
// reported, or ends the handling of the peer input that brought the text.
qint32 TQMpictureStore(const QString& iconText);

// The pictures by index; index 0 is the first one stored.
const QList<std::shared_ptr<const TQMpicture>>& TQMpictureList();

// The icon text of the picture at index; "" for an index outside the table.
QString TQMpictureText(qint32 index);

// Starts the table anew with decoder: the application hands in its icon codec at start-up,
// before any envelope is read, since indexes given before are not valid afterwards.
void TQMsetPictureDecoder(std::shared_ptr<TQMpictureDecoder> decoder);

// Empties the table, as before the first call, with the engine's own decoder (tests only).
void TQMresetPictureStore();

} // namespace pax::TQmessengerStuff
