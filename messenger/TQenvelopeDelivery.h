#pragma once

#include "core/aHash.h"
#include "core/list.h"
#include "messenger/TQenvelope.h"

#include <QString>

namespace pax {

class Clock;

// The envelope of an outgoing message with, per recipient, a delivery state and a delivery log,
// the date undelivered mail is returned, the folder it goes to once nobody is pending (0: it is
// deleted then) and the delayed-send date (0: not held). It persists as the "TQed" record
// (messenger/FORMATS.md). Both tables list names in their index order.
class TQenvelopeDelivery : public TQenvelope {
public:
    // A recipient's state, as the state table holds it.
    enum DeliveryState : qint32 { pending = 0, delivered = 1, aborted = 2, inProgress = 3 };

    // The empty record a reader fills, with empty tables.
    TQenvelopeDelivery() = default;
    // The record of a message being queued: every recipient pending, who the display names
    // joined by ", ", folder 2, status "10", or "13" with the delay when the message has an
    // "Mdelay"; the return date is the message's date (or delay) plus returnPeriod.
    TQenvelopeDelivery(const TQmessage& message, const QString& subject, const list& recipients,
                       const list& displayNames, double returnPeriod);

    // The time of the log lines' dates; the clock must outlive the record.
    void setClock(const Clock& clock) { m_clock = &clock; }

    // Empties both tables.
    void initialize();
    void setState(const QString& name, qint32 state);
    // The name's state; -1 when the name has none.
    qint32 stateOf(const QString& name) const;
    bool isMessagePending(const QString& name) const;
    // Logs the text for the name, then marks it delivered.
    void deliveredTo(const QString& name, const QString& logText);
    // Logs the failed attempt; a name in progress goes back to pending, other states stay.
    void deliveryFailed(const QString& name, const QString& error);
    // Appends one CR-ended line to the name's log: the text with its first "$1" replaced by the
    // name and then its first "$2" by the date and time. TAB, CR and LF in it become spaces, so
    // a line stays one line and the record's fields stay apart. Logged at level 6.
    void addDeliveryMessage(const QString& text, const QString& name);
    // Every name not delivered becomes aborted, with a log line giving the reason.
    void deliveryAbort(const QString& reason);
    // Some name pending or in progress.
    bool isMessageNotDelvered() const;
    bool isMessageInProgress() const;
    // The pending names.
    list getUndeliveredList() const;
    // The names not delivered (pending, aborted, in progress) joined by ", ".
    QString getUndeliveredListAsString() const;
    // Forgets the name's state; its log stays.
    void clearState(const QString& name);
    // Every name in progress becomes pending.
    void clearInProgress();
    // The logs, then per state a line of its label and its names; no final CR.
    QString getDeliveryStatusAsString() const;
    void setReturnDate(double newDate) { returnDate = newDate; }

    QString serialize() const override;
    // False, and nothing changed, for a text that does not split into the record's parts or
    // whose envelope part is refused.
    bool unserialize(const QString& text) override;
    QString type() const override { return QStringLiteral("TQed"); }

    double returnDate = 0;
    aHash delivery; // name -> log text, lines ended by one CR
    aHash state;    // name -> DeliveryState; changed through the methods above only
    qint32 folderAfterSend = 0;
    double delay = 0;

private:
    QStringList namesWhere(bool (*test)(qint32 state)) const;
    static bool isUnfinished(qint32 state) { return state == pending || state == inProgress; }
    void recountUnfinished();
    // The date of delivery lines, formatted again only when the second changes.
    QString nowText();

    // The names pending or in progress, so a result need not look at every recipient.
    qsizetype m_unfinished = 0;

    const Clock* m_clock = nullptr;
    qint64 m_nowSecond = 0;
    QString m_nowText;
};

} // namespace pax
