#pragma once

#include "platform/PaxPluginInterface.h"
#include "platform/PluginValue.h"

#include <memory>
#include <vector>

namespace pax::pluginObjects {

// The host services handed to every plug-in; they live as long as the process.
const PaxHostServices* services();

// Host objects made for the arguments of one call, freed when the call is over.
class ArgumentObjects {
public:
    ArgumentObjects();
    ~ArgumentObjects();
    PaxValue toPax(const PluginValue& value);

private:
    std::vector<PaxObject*> m_objects;
};

// Takes over a result a plug-in returned (freeing its object) as a value of `kind`; a result
// of another kind gives a None value.
PluginValue adoptResult(PaxValue* result, PluginValue::Kind kind);

} // namespace pax::pluginObjects
