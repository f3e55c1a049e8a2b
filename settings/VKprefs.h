#pragma once

#include "storage/preferences.h"

namespace pax {

// The main settings file "preferences" in the subfolder "Preferences" of the storage folder:
// appearance, start-up, log level and sound settings, each with its built-in default.
// A subclass with other defaults constructs its base with the protected constructor and calls
// open(folder) at the end of its own constructor.
class VKprefs : public preferences {
public:
    // Opens the file, adding (and saving) every default it lacks.
    explicit VKprefs(const QString& storageFolder);

    // Sets the default pairs into table, in their fixed order.
    virtual void getDefaults(hash& table);

protected:
    VKprefs() = default;
    void open(const QString& storageFolder);
};

} // namespace pax
