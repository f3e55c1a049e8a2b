#pragma once

#include <QString>

#include <functional>

class QObject;

namespace pax {

class preferences;
class sounds;

// The send sound, played as work posted to the event loop once a settings mail was handed to
// the engine. Nothing is passed: the name and volume are read when it runs.
class sendSoundThread {
public:
    using settingsSource = std::function<const preferences*()>;
    using tableSource = std::function<sounds*()>;

    // Posts one run; it does not run when context has gone by then.
    static void Run(QObject& context, settingsSource settings, tableSource table);
    // Plays "sendSound" at "sendSoundVolume" from the table; null arguments play nothing.
    static void Event_Run(const preferences* settings, sounds* table);
};

} // namespace pax
