#pragma once

#include <memory>

namespace pax {

class logger;
class TQserializableFactory;

// The engine's start-up step, made once by the application before any node, directory,
// connection or store exists, and by every test that stands for the application: the node layer's
// (nodeLayer.h: the module values, "TQme" and "TQdest"), then every other record type a peer can
// send to the engine: the attachment catalog of "encsCat" ("attachmentsCatalog"). A message read
// before would lose its catalog and count no enclosures. theLog must outlive the run (null: log
// nowhere). Returns the record factory.
std::shared_ptr<TQserializableFactory> initializeMessengerLayer(logger* theLog);

} // namespace pax
