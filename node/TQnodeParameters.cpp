/*
 * Derives the default file locations from the folder current at construction; as they are absolute
 * paths, a later change of folder does not move them.
 */
#include "node/TQnodeParameters.h"

#include <QDir>

namespace pax {

TQnodeParameters::TQnodeParameters(QString myname, QString version)
    : myname(std::move(myname)), version(std::move(version)),
      destListFile(QDir::current().absoluteFilePath(QStringLiteral("destlist"))),
      attachmentsFolder(QDir::currentPath()),
      deletedNameFile(QDir::current().absoluteFilePath(QStringLiteral("deleted names"))),
      privateNotesFile(QDir::current().absoluteFilePath(QStringLiteral("notes"))) {}

} // namespace pax
