#pragma once

#include "core/Serializable.h"

#include <QString>
#include <QStringView>

namespace pax {

class TQmessage;

// The stored summary of one message, kept in the envelope store under the message id beside the
// message itself. It persists as the "TQen" record (messenger/FORMATS.md). Dates are whole UTC
// seconds. iconIndex is -1 or an index of the process-wide icon table (TQmessengerStuff).
class TQenvelope : public Serializable {
public:
    // The empty record a reader fills; every field is set by unserialize.
    TQenvelope() = default;
    // Those six fields, status "0", no enclosures count and no icon.
    TQenvelope(QString id, QString who, double date, QString subject, qint32 folderID,
               bool sentByMe);
    // The envelope of a message: who is its "to" when sentByMe, else its "orig"; the date is its
    // "Mdelay" when it has one, else its "date"; "encs", "Micon" and "priority" are honoured.
    TQenvelope(const TQmessage& message, const QString& subject, qint32 folderID, bool sentByMe);

    // True for control mail, whose subject is "< control message >".
    bool isInternalMessage() const;
    // Whether the text occurs within flags (letter case ignored).
    bool hasFlag(const QString& flag) const;
    // Appends the text to flags unless hasFlag already finds it.
    void setFlag(const QString& flag);

    QString serialize() const override;
    // False, and nothing changed, unless the text starts with nine decodable typed lines.
    bool unserialize(const QString& text) override;
    QString type() const override { return QStringLiteral("TQen"); }

    QString who;
    bool sentByMe = false;
    QString subject;
    double date = 0;
    qint32 folderID = 0;
    QString id;
    qint32 enclosures = -1;
    QString status;
    QString flags;
    qint32 iconIndex = -1;

protected:
    // The icon ("Micon") and priority flag ("priority") of a message, when it has them.
    void takeIconAndPriority(const TQmessage& message);
    // Reads the envelope record (what unserialize reads) from a part of a larger text.
    bool unserializeEnvelope(QStringView text);
};

} // namespace pax
