#pragma once

#include "core/Variant.h"

#include <QString>

namespace pax {

// One run of IPv4 addresses that share their first three numbers: prefix followed by every
// number from ipstart to ipend (none when ipend is below ipstart). A plain shared value that the
// range editors change in place; it stands in settings only as its one-line text form.
// The record clamps nothing: the editors keep the numbers and the port in range.
class IPscanRange : public virtual PObject {
public:
    // "<prefix><ipstart>-<ipend>:<port>:<t|f>=<userComment>", no line end.
    virtual QString serialize() const;
    // Takes the first range form found anywhere in text; false, every field untouched, when
    // there is none. The comment runs to the end of the text.
    virtual bool unserialize(const QString& text);

    QString prefix; // "192.168.1."
    qint32 ipstart = 0;
    qint32 ipend = 0;
    qint32 port = 0; // kept with the range; the addresses a scan visits do not use it
    QString userComment;
    bool active = false;
};

} // namespace pax
