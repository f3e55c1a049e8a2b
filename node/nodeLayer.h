#pragma once

#include <memory>

namespace pax {

class logger;
class TQserializableFactory;

// The engine's start-up call below the messenger, made once by the application before any node,
// directory or connection exists: the networking module's values are set (log, send size, user
// colours) and every record type of these layers ("TQme", "TQdest") is registered, so a directory
// file loaded afterwards keeps its entries. theLog must outlive the run (null: log nowhere).
// Returns the record factory, for the higher layers to plug in their own types.
std::shared_ptr<TQserializableFactory> initializeNodeLayer(logger* theLog);

} // namespace pax
