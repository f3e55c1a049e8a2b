#pragma once

// Bob as the receiving roster node of the benchmarks: his real node, listening side and roster
// messenger on 127.0.0.host, knowing the named users from the start (they are written to his
// directory file before he starts, so he hears of none of them), with or without the roster
// list on the offscreen platform behind him.

#include "bench/workgroup.h"
#include "controls/destsListBox.h"
#include "tests/roster/RosterNodesOnLoopback.h"
#include "ui/main/HVdestsListBoxHandler.h"

#include <QStringList>

#include <memory>

namespace pax::bench {

struct rosterReceiver {
    rosterReceiver(int host, quint16 port, const QString& folder, const QStringList& users,
                   bool withList)
        : address(QStringLiteral("127.0.0.%1").arg(host).toLatin1()),
          node((writeDirectoryFiles(folder, users, 1700000000), QStringLiteral("Bob")), host, port,
               folder) {
        if (withList) {
            list = std::make_unique<destsListBox>();
            list->resize(400, 300);
            roster = TQdestsListBoxHandler::make<HVdestsListBoxHandler>(
                *list, *node.node->destinationList(), nullptr, true, false);
        }
    }

    QByteArray address;
    testing::RosterNode node;
    std::unique_ptr<destsListBox> list;
    std::unique_ptr<HVdestsListBoxHandler> roster;
};

} // namespace pax::bench
