#pragma once

#include "core/Dictionary.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace pax {

class TQmessage;
class TQnode;

// The network setting "routing": empty (no table), one server's name (every message goes through
// it), or "destination:server" pairs joined by ",". The text is the user's own, but names that
// could not stand in a forward map (empty, or holding ":", "/", ";" or control characters) are
// dropped with a level-3 line rather than routed to.
class TQroutingTable {
public:
    explicit TQroutingTable(const QString& text);
    virtual ~TQroutingTable() = default;

    // The setting's text: the single server, or the pairs in the order they were first read.
    virtual QString serialize() const;
    // The next hops for destinations. When servers are used the message gets "forward" (server,
    // ":", its ";"-joined destinations; entries joined by "/") and "hopCount" (0, or one more).
    virtual QStringList routeMessage(TQmessage& message, const QStringList& destinations,
                                     const TQnode& node) const;
    // Replaces the table with the one the text describes.
    virtual void unserialize(const QString& text);
    // Follows a rename of the single server; true when the table changed. Pairs never change.
    virtual bool serverNameChange(const QString& oldName, const QString& newName);

    const QString& singleServer() const { return m_singleServer; }
    // Destination -> server; nullopt in the single-server form.
    const std::optional<Dictionary>& pairs() const { return m_pairs; }

private:
    bool routesNothing() const;
    Dictionary pairForwardMap(const QStringList& destinations, QStringList& nextHops) const;
    static void writeForwarding(TQmessage& message, const Dictionary& forwardMap);

    QString m_singleServer;
    std::optional<Dictionary> m_pairs;
};

} // namespace pax
