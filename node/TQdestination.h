#pragma once

#include "core/Serializable.h"
#include "core/Variant.h"
#include "net/TCPIPdestInfo.h"
#include "node/destinationData.h"

#include <QString>

#include <memory>
#include <optional>

namespace pax {

class TCPIPaddress;
class TQnetContext;
class TQserializableFactory;

// What this node knows of one user: name, address and reachability, the node's flags, version
// and platform, the roster colour and the user's roster data (text keys to text values). It
// persists as one TAB-separated record (node/FORMATS.md), the value of its name in the directory
// file and in exchanged name lists. Times are UTC seconds; 0 means never.
class TQdestination : public Serializable {
public:
    TQdestination() = default;
    TQdestination(QString name, QString platform, QString version, QString flags,
                  double lastTimeSeenByAnyone);
    // Takes over everything but index; the copy always has a data map, empty when other had none.
    TQdestination(const TQdestination& other);
    TQdestination& operator=(const TQdestination&) = delete;

    // text, or an equal text that other records hold already: most users share a few versions,
    // platforms and flags, and a directory of thousands need not hold a copy of them each.
    static QString sharedText(const QString& text);

    // Has the factory revive "TQdest" values as empty destinations.
    static void registerCreator(TQserializableFactory& factory);

    // An address of the user on port, named after the user; null while the available flag is
    // cleared (the address and the times are not looked at). The context must outlive it.
    std::shared_ptr<TCPIPaddress> makeAddress(qint32 port, TQnetContext& context) const;

    QString serialize() const override;
    // False, and nothing changed, for a record of fewer than 11 fields.
    bool unserialize(const QString& record) override;
    QString type() const override { return QStringLiteral("TQdest"); }

    // Flag set, an address known and seen by this node: all three.
    bool isAvailable() const;
    // "1" while the available flag is set, "2" otherwise; what the directory's observers hear.
    QString getStatus() const;
    void touch(double time);

    // "" when there is no data map or no such key.
    QString getData(const QString& key) const;
    // Makes the data map when there is none; an empty value is stored like any other.
    void setData(const QString& key, const QString& value);
    void removeData(const QString& key);
    void clearData() { m_data.reset(); }
    bool hasDataMap() const { return m_data.has_value(); }
    const std::optional<destinationData>& data() const { return m_data; }

    // Nickname and comments, which few users have, are held apart from the record.
    QString nickname() const { return m_remarks ? m_remarks->nickname : QString(); }
    void setNickname(const QString& nickname);
    QString userComments() const { return m_remarks ? m_remarks->userComments : QString(); }
    void setUserComments(const QString& comments);

    TCPIPdestInfo& TCPIPdest() { return m_TCPIPdest; }
    const TCPIPdestInfo& TCPIPdest() const { return m_TCPIPdest; }

    QString name;
    qint32 index = 0; // the roster list's position of the user; not persisted, not copied
    // Where the directory's encoded name list holds this user's pair: its start and length in
    // bytes, start -1 while the pair is not there as the record now is. The directory keeps it
    // (TQdestinationList::encodedNameList); not persisted, not copied.
    mutable qint32 listedAt = -1;
    mutable qint32 listedBytes = 0;
    Color displayColor;
    QString platform;
    QString version;
    double lastTimeSeenByMe = 0;
    QString flags;
    double lastTimeSeenByAnyone = 0;

private:
    void readFields(const QStringList& fields);

    struct Remarks {
        QString nickname;
        QString userComments;
    };
    Remarks& remarks();

    TCPIPdestInfo m_TCPIPdest;
    std::optional<destinationData> m_data;
    std::unique_ptr<Remarks> m_remarks;
};

} // namespace pax
