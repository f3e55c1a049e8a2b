#pragma once

#include <QString>

namespace pax {

// The settings the node is made from; the node copies them when it is made (setParams).
struct TQnodeParameters {
    // Files default to the current folder; the application places them before making the node.
    TQnodeParameters(QString myname, QString version);

    bool useCompression = true; // compress attachment bundles
    qint32 port = 3484;         // the TCP (and UDP) port of every node
    QString myname;
    bool realSendToSelf = false; // messages to the own name travel over TCP like any other
    QString version;
    QString destListFile;      // the directory file
    QString attachmentsFolder; // where attachment bundles are written
    QString deletedNameFile;
    QString privateNotesFile;
};

} // namespace pax
