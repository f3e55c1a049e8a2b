/*
 * Takes the settings layer's factory first, then adds the record types of the layers above to that
 * same object.
 */
#include "app/settingsTypes.h"

#include "roster/HVstatus.h"
#include "settings/myFactory.h"
#include "ui/main/windowMainState.h"

namespace pax {

std::shared_ptr<myFactory> registerSettingsTypes() {
    auto factory = myFactory::registerFactory();
    HVstatus::registerCreator(*factory);
    windowMainState::registerCreator(*factory);
    return factory;
}

} // namespace pax
