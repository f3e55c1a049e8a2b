#pragma once

#include "net/TQmessage.h"

#include <memory>

namespace pax::bench {

// A typical status message: a roster change from the node to two users, about a dozen pairs.
inline std::shared_ptr<TQmessage> statusMessage(const TQnodeServices& node) {
    auto message = std::make_shared<TQmessage>(QStringLiteral("msg"), node,
                                               QStringLiteral("Bob Builder;Cy Young"), 1.7e9);
    message->set(QStringLiteral("id"), QStringLiteral("1700000000123456"));
    message->set(QStringLiteral("VKtype"), QStringLiteral("ctrl"));
    message->set(QStringLiteral("kind"), QStringLiteral("settingsByName"));
    message->set(QStringLiteral("+t"), QStringLiteral("Out"));
    message->set(QStringLiteral("+n"), QStringLiteral("At the dentist\r\nback at 3 pm"));
    message->set(QStringLiteral("+d"), QStringLiteral("1700000000"));
    return message;
}

} // namespace pax::bench
