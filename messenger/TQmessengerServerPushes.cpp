#include "messenger/TQmessengerServer.h"

namespace pax {

void TQmessengerServer::sendEntireNameList(bool, const QString&) {}
void TQmessengerServer::sendNameListByName(const QString&) {}

} // namespace pax
