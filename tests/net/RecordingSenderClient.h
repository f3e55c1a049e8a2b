#pragma once

#include "net/TQsenderClient.h"

#include <QString>

#include <vector>

namespace pax::testing {

// Writes down every start and every result of the sends it owns.
class RecordingSenderClient : public TQsenderClient {
public:
    struct Report {
        QString messageID, destination, error;
        const TQsendConn* connection = nullptr; // only compared, never followed
    };
    void TQsenderClientFinished(TQsendConn* connection, const QString& messageID,
                                const QString& destination, const QString& error) override {
        finished.push_back({messageID, destination, error, connection});
    }
    void TQsenderClientStarting(TQsendConn& connection, const QString& messageID,
                                const QString& destination) override {
        starting.push_back({messageID, destination, QString(), &connection});
    }

    std::vector<Report> finished;
    std::vector<Report> starting;
};

} // namespace pax::testing
