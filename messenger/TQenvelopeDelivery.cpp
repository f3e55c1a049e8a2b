/*
 * Follows one sent message to its recipients. Two tables keyed by recipient name carry the data:
 * state holds how far the delivery has got, and delivery holds a log of lines that grows with
 * every attempt. The constructor sets the recipients to pending, and later reports add a log line
 * and move the state on. m_unfinished counts the names in an unfinished state, so changes to the
 * state table go through setState or clearState, or are followed by recountUnfinished. The whole
 * is stored as the envelope record with five more fields behind it.
 */
#include "messenger/TQenvelopeDelivery.h"

#include "core/CRLFstuff.h"
#include "core/dateUtilities.h"
#include "core/hashStuff.h"
#include "core/stringUtilities.h"
#include "messenger/TQdeliveryRecordParts.h"
#include "net/TQmessage.h"
#include "net/TQstuff.h"

#include <QHash>

namespace pax {

namespace {

const QString kRecordSeparator = QStringLiteral("%|%");
const QChar kFieldSeparator = u'\t';
const QChar kLogLineEnd = u'\r';

QString reportLabel(qint32 state) {
    switch (state) {
    case TQenvelopeDelivery::delivered:
        return QStringLiteral("Message delivered to: ");
    case TQenvelopeDelivery::pending:
        return QStringLiteral("Delivery pending to: ");
    case TQenvelopeDelivery::aborted:
        return QStringLiteral("Delivery aborted to: ");
    case TQenvelopeDelivery::inProgress:
        return QStringLiteral("Message in progress to: ");
    default:
        return QString();
    }
}

QString joinTexts(const list& items, const QString& separator) {
    QStringList texts;
    for (qsizetype i = 0; i < items.len(); ++i) {
        texts.append(items.get(i).toText());
    }
    return texts.join(separator);
}

// Just the first occurrence is replaced, and a text without the placeholder comes back unchanged.
QString withFirstReplaced(QString text, const QString& placeholder, const QString& value) {
    const qsizetype at = text.indexOf(placeholder);
    return at < 0 ? text : text.replace(at, placeholder.size(), value);
}

// A peer's refusal text may hold anything; within a log line it must not end the line nor
// split the record's TAB-separated fields.
QString oneLine(QString text) {
    for (QChar& c : text) {
        if (c == u'\t' || c == u'\r' || c == u'\n') {
            c = u' ';
        }
    }
    return text;
}

// unserialize undoes these two steps in the opposite order, decoding the line ends first and then
// reading the hash.
QString tableField(const hash& table) {
    return CRLFstuff::CRLFencoder(hashStuff::serializeHash(table));
}

double leadingNumber(QStringView text) {
    return Variant(text.toString()).toNumber();
}

} // namespace

// The date stays the message's own "date" even when there is an "Mdelay", unlike in the envelope
// built from a message. The names shown in who come from displayNames, while the state table is
// keyed by recipients.
TQenvelopeDelivery::TQenvelopeDelivery(const TQmessage& message, const QString& subject,
                                       const list& recipients, const list& displayNames,
                                       double returnPeriod) {
    id = message.get(QStringLiteral("id")).toText();
    date = message.get(QStringLiteral("date")).toNumber();
    sentByMe = true;
    who = joinTexts(displayNames, QStringLiteral(", "));
    folderID = 2;
    double base = date;
    if (message.defined(QStringLiteral("Mdelay"))) {
        delay = message.get(QStringLiteral("Mdelay")).toNumber();
        status = QStringLiteral("13");
        base = delay;
    } else {
        status = QStringLiteral("10");
    }
    // Attachments are marked with 0 here and not counted.
    enclosures = message.hasAttachments() ? 0 : -1;
    this->subject = subject;
    takeIconAndPriority(message);
    // The return period runs from the delayed time when there is one: date 1000, "Mdelay" 5000 and
    // a period of 600 give 5600, not 1600.
    returnDate = base + returnPeriod;
    for (qsizetype i = 0; i < recipients.len(); ++i) {
        // Goes through setState so that m_unfinished is counted along. A recipient listed twice
        // counts once, as the second call changes pending to pending.
        setState(recipients.get(i).toText(), pending);
    }
}

void TQenvelopeDelivery::initialize() {
    delivery.clear();
    state.clear();
    m_unfinished = 0;
}

// Adds the difference between new and old: from unfinished to finished is 0 - 1 = -1, and between
// two unfinished states 0. The casts make the difference signed. The old state has to be read
// before the table is set.
void TQenvelopeDelivery::setState(const QString& name, qint32 newState) {
    m_unfinished += qsizetype(isUnfinished(newState)) - qsizetype(isUnfinished(stateOf(name)));
    state.set(name, newState);
}

// Counts afresh from the table, for when it was filled without setState, as unserialize does.
void TQenvelopeDelivery::recountUnfinished() {
    m_unfinished = namesWhere(isUnfinished).size();
}

// Gives -1 for a name that has no entry.
qint32 TQenvelopeDelivery::stateOf(const QString& name) const {
    return state.defined(name) ? state.get(name).toInteger() : -1;
}

bool TQenvelopeDelivery::isMessagePending(const QString& name) const {
    return stateOf(name) == pending;
}

void TQenvelopeDelivery::deliveredTo(const QString& name, const QString& logText) {
    addDeliveryMessage(logText, name);
    setState(name, delivered);
}

void TQenvelopeDelivery::deliveryFailed(const QString& name, const QString& error) {
    // The error goes in first and $1 and $2 are left for addDeliveryMessage. A "$1" within the
    // error text stays as it is, because the pattern's own $1 comes before it and is the one
    // replaced.
    addDeliveryMessage(withFirstReplaced(QStringLiteral("Delivery attempt to $1 failed on $2 ($3)"),
                                         QStringLiteral("$3"), error),
                       name);
    // The failure is logged in any case, but only a name in progress goes back to pending: a late
    // failure does not reopen one that is delivered or aborted.
    if (stateOf(name) == inProgress) {
        setState(name, pending);
    }
}

// The replies to one message come within a second or two of each other: the date of their
// delivery lines is formatted once a second, as the log's is.
QString TQenvelopeDelivery::nowText() {
    const Clock& clock = m_clock ? *m_clock : SystemClock::instance();
    const qint64 now = clock.utcSeconds();
    // The test for an empty text makes the first call format the date whatever m_nowSecond holds.
    if (now != m_nowSecond || m_nowText.isEmpty()) {
        m_nowText = dateUtilities::dateToString(double(now), false, clock);
        m_nowSecond = now;
    }
    return m_nowText;
}

// Expects $1 for the name and $2 for the time in the text. The line is cleaned after both are
// filled in, so a TAB or line end in the name becomes a space too.
void TQenvelopeDelivery::addDeliveryMessage(const QString& text, const QString& name) {
    const QString now = nowText();
    const QString line = oneLine(withFirstReplaced(
        withFirstReplaced(text, QStringLiteral("$1"), name), QStringLiteral("$2"), now));
    const QString oldLog = delivery.get(name).toText();
    delivery.set(name, oldLog + line + kLogLineEnd);
    // Asked first because the escaping runs over the name's whole log, which grows with every
    // line.
    if (TQNlogs(6)) {
        TQNlog(6, QStringLiteral("TQenvelopeDelivery"),
               stringUtilities::escapeForLog(oldLog + line));
    }
}

void TQenvelopeDelivery::deliveryAbort(const QString& reason) {
    const QString text = withFirstReplaced(QStringLiteral("Delivery to $1 aborted on $2 ($3)"),
                                           QStringLiteral("$3"), reason);
    // Takes in names that are already aborted, which get one more log line. The names are
    // collected before the loop, so changing the table inside it does not disturb the walk.
    for (const QString& name : namesWhere([](qint32 s) { return s != delivered; })) {
        setState(name, aborted);
        addDeliveryMessage(text, name);
    }
}

// Answered from the count, without a walk over the table.
bool TQenvelopeDelivery::isMessageNotDelvered() const {
    return m_unfinished > 0;
}

bool TQenvelopeDelivery::isMessageInProgress() const {
    return !namesWhere([](qint32 s) { return s == inProgress; }).isEmpty();
}

// Lists pending names alone. The text version below takes every name that is not delivered,
// including those in progress or aborted.
list TQenvelopeDelivery::getUndeliveredList() const {
    list names;
    for (const QString& name : namesWhere([](qint32 s) { return s == pending; })) {
        names.append(name);
    }
    return names;
}

QString TQenvelopeDelivery::getUndeliveredListAsString() const {
    return namesWhere([](qint32 s) { return s != delivered; }).join(QStringLiteral(", "));
}

void TQenvelopeDelivery::clearState(const QString& name) {
    // Must come before the key is deleted, since stateOf could no longer find the old state. The
    // name's log in delivery is kept.
    m_unfinished -= qsizetype(isUnfinished(stateOf(name)));
    state.deleteKey(name);
}

void TQenvelopeDelivery::clearInProgress() {
    for (const QString& name : namesWhere([](qint32 s) { return s == inProgress; })) {
        setState(name, pending);
    }
}

// Returns a separate list in the table's order, so callers may change states while going through
// it. The test is a plain function pointer, so a lambda given here cannot capture anything.
QStringList TQenvelopeDelivery::namesWhere(bool (*test)(qint32 state)) const {
    QStringList names;
    for (qsizetype i = 0; i < state.len(); ++i) {
        if (test(state.nthValue(i).toInteger())) {
            names.append(state.nthKey(i));
        }
    }
    return names;
}

// Puts the logs first, in table order, then one summary line for each state that occurs. With a
// delivered, b pending and c delivered, the summary is "Message delivered to: a; c" and then
// "Delivery pending to: b". A log whose name was cleared from the state table is left out.
QString TQenvelopeDelivery::getDeliveryStatusAsString() const {
    QString report;
    QList<qint32> stateOrder; // the states in the order they first occur
    QHash<qint32, QStringList> namesByState;
    for (qsizetype i = 0; i < state.len(); ++i) {
        const QString name = state.nthKey(i);
        const qint32 nameState = state.nthValue(i).toInteger();
        report += delivery.get(name).toText();
        if (!namesByState.contains(nameState)) {
            stateOrder.append(nameState);
        }
        namesByState[nameState].append(name);
    }
    // Follows stateOrder because a QHash has no fixed order of its own.
    for (const qint32 group : stateOrder) {
        report +=
            reportLabel(group) + namesByState.value(group).join(QStringLiteral("; ")) + kLogLineEnd;
    }
    // Drops the last line's CR; with no names the report is empty and stays so.
    report.chop(1);
    return report;
}

// The field order is the one TQdeliveryRecordParts::split expects, with the folder and the delay
// at the end, where it looks for digits.
QString TQenvelopeDelivery::serialize() const {
    return TQenvelope::serialize() + kRecordSeparator +
           stringUtilities::doubleToString(returnDate) + kFieldSeparator + tableField(state) +
           kFieldSeparator + tableField(delivery) + kFieldSeparator +
           stringUtilities::integerToString(folderAfterSend) + kFieldSeparator +
           stringUtilities::doubleToString(delay);
}

bool TQenvelopeDelivery::unserialize(const QString& text) {
    const auto parts = TQdeliveryRecordParts::split(text);
    // Both refusals come before any field is changed, as unserializeEnvelope sets nothing when it
    // fails. The parts are views into text, which lives until the call returns.
    if (!parts || !unserializeEnvelope(parts->envelope)) {
        return false;
    }
    returnDate = leadingNumber(parts->returnDate);
    hashStuff::unserializeHash(state, CRLFstuff::CRLFdecoder(parts->state));
    // The table was filled directly, so the count still belongs to the old states until this call.
    recountUnfinished();
    hashStuff::unserializeHash(delivery, CRLFstuff::CRLFdecoder(parts->delivery));
    folderAfterSend = Variant(parts->folderAfterSend.toString()).toInteger();
    delay = leadingNumber(parts->delay);
    return true;
}

} // namespace pax
