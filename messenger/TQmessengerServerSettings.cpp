#include "messenger/TQmessengerServer.h"

namespace pax {

void TQmessengerServer::handleControlMailSettingsRequest(const QString&, Dictionary&) {}
void TQmessengerServer::handleControlMailCreateSettingsHandlers(TQmessage&, Dictionary&) {}
void TQmessengerServer::handleControlMailRunSettingsHandlers(TQmessage&, Dictionary&) {}
void TQmessengerServer::makeSettingsHandlerHashes(Dictionary&, TQmessage&, const QStringList&) {}
void TQmessengerServer::sendSettings(const QString&, bool, bool, const QStringList&) {}

} // namespace pax
