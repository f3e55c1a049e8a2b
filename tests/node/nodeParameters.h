#pragma once

#include "node/TQnodeParameters.h"

#include <QDir>

namespace pax::testing {

// Node parameters for the user in folder, each file beside the others. Free of the test
// framework, so benchmarks can use it too.
inline TQnodeParameters nodeParameters(const QString& name, const QString& folder, qint32 port) {
    TQnodeParameters params(name, QStringLiteral("2.0.1"));
    const QDir dir(folder);
    params.port = port;
    params.destListFile = dir.filePath(QStringLiteral("users"));
    params.deletedNameFile = dir.filePath(QStringLiteral("deleted names"));
    params.privateNotesFile = dir.filePath(QStringLiteral("notes"));
    params.attachmentsFolder = dir.filePath(QStringLiteral("attachments"));
    params.realSendToSelf = true;
    return params;
}

} // namespace pax::testing
