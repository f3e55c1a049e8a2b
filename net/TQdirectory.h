#pragma once

#include <QString>

namespace pax {

// What the connections need of the node's directory of known users. The node's directory
// implements it.
class TQdirectory {
public:
    virtual ~TQdirectory() = default;

    // Records a sighting of the named user at the IP address: creates the entry when it is missing
    // (unless the name was deleted later), and sets address, availability, flags and version. With
    // touch the entry is stamped as seen now. It does not save.
    virtual void addTCPIP(const QString& name, const QString& address, bool available,
                          const QString& platform, const QString& version, const QString& flags,
                          bool touch) = 0;
    // Whether the user is available at an address other than address.
    virtual bool isHeldElsewhere(const QString& name, const QString& address) const = 0;
    // Clears the entry's availability and saves; an unknown name changes nothing.
    virtual void setUnavailable(const QString& name) = 0;
    // Writes the directory file at once; false when it could not be written.
    virtual bool save() = 0;
    // Saves the sightings recorded so far once, when the event loop next turns, however often it
    // is asked meanwhile: a burst of messages or ping replies costs one write.
    virtual void saveSoon() = 0;
};

} // namespace pax
