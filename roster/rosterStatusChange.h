#pragma once

#include <QString>

namespace pax {

class Clock;
class PXTmessenger;
class TQdestination;
class TQdestinationList;

// The one road of a status set on this node, from a menu or a window, so that it never depends on
// a window still being open.

// Whether myname may set the status of the entry's user: his own always, another's unless that
// user's do-not-proxy list names him.
bool maySetStatusOf(const TQdestination& entry, const QString& myname);

// Stores name's status (and, with setNotes, notes) dated now, later than his last change, with one
// save; the directory's observers hear of that user alone (destinationDataChanged). Then logs it
// and queues name's roster data for every available user through messenger (null: stored only).
// A user who took myname's right back is left as he is, with a level-3 line; then false.
bool changeStatusOf(TQdestinationList& directory, PXTmessenger* messenger, const QString& myname,
                    const Clock& clock, const QString& name, const QString& status,
                    const QString& notes, bool setNotes);

} // namespace pax
