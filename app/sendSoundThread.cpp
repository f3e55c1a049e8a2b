/*
 * Posts the send sound to the event loop, moving the two sources into the posted call. They are
 * asked only when it runs, so either may answer null by then and nothing plays.
 */
#include "app/sendSoundThread.h"

#include "app/sounds.h"
#include "storage/preferences.h"

#include <QTimer>

namespace pax {

void sendSoundThread::Run(QObject& context, settingsSource settings, tableSource table) {
    QTimer::singleShot(0, &context, [settings = std::move(settings), table = std::move(table)] {
        Event_Run(settings(), table());
    });
}

void sendSoundThread::Event_Run(const preferences* settings, sounds* table) {
    if (!settings || !table) {
        return;
    }
    table->playNamedSound(settings->get(QStringLiteral("sendSound")).toText(),
                          settings->get(QStringLiteral("sendSoundVolume")).toInteger());
}

} // namespace pax
