#pragma once

#include <QString>

namespace pax {

class TQnodeServices;

// A node's self-description: its name, platform, version and flags, each line ended by CR LF.
// Built from the local node to be sent, or parsed from a peer's text (which starts at the name
// line).
class helloPacket {
public:
    // The packet of the local node; it is only sent, so it is not valid as a parsed packet.
    explicit helloPacket(const TQnodeServices& node);
    // A peer's packet: valid with four lines or more (further lines are ignored), and a name
    // without CR, LF, TAB or NUL, since names become keys and record fields. A refused name is
    // logged at level 3.
    explicit helloPacket(const QString& text);

    const QString& packet() const { return m_packet; }
    const QString& name() const { return m_name; }
    const QString& platform() const { return m_platform; }
    const QString& version() const { return m_version; }
    const QString& flags() const { return m_flags; }
    bool isValid() const { return m_isValid; }

private:
    QString m_packet;
    QString m_name;
    QString m_platform;
    QString m_version;
    QString m_flags;
    bool m_isValid = false;
};

} // namespace pax
