#include "messenger/TQmessengerServer.h"

namespace pax {

void TQmessengerServer::handleControlMailNameListSettings(TQmessage&, aHash&) {}
void TQmessengerServer::handleControlMailNameListSettingsNewDest(const QString&, TQdestination&,
                                                                 const TQdestination&,
                                                                 const QString&, bool) {}
void TQmessengerServer::handleControlMailNameListSettingsUpdateDest(const QString&, TQdestination&,
                                                                    const TQdestination&,
                                                                    const QString&, bool, bool&) {}
void TQmessengerServer::handleControlMailNameListSettingsCleanup(bool, const QString&, bool, bool) {
}
void TQmessengerServer::sendNullNameListToReplace(const QStringList&, const QString&) {}

} // namespace pax
