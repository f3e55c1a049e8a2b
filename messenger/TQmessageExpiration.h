#pragma once

#include <QString>

namespace pax {

// One timed entry of the expiration queue: when the message's delayed send falls due, or when
// its delivery period ends. Dates are whole UTC seconds.
struct TQmessageExpiration {
    enum Action : qint32 { returnToSender = 0, delayedSend = 1 };

    TQmessageExpiration(QString messageID, double expirationDate, qint32 action)
        : messageID(std::move(messageID)), expirationDate(expirationDate), action(action) {}

    QString messageID;
    double expirationDate = 0;
    qint32 action = returnToSender;
};

} // namespace pax
