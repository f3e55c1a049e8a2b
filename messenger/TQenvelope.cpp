/*
 * Builds the summary of a message and turns it into record text and back. The record is nine typed
 * lines, followed by the icon's text when there is an icon. In memory the icon is just an index,
 * so writing and reading both go through the process-wide icon table. The writer and the reader
 * agree by position alone: a field moved in one must move in the other.
 */
#include "messenger/TQenvelope.h"

#include "core/SerializableStuff.h"
#include "core/TextCompare.h"
#include "messenger/TQmessengerStuff.h"
#include "messenger/attachmentsCatalogTable.h"
#include "net/TQmessage.h"

#include <array>

namespace pax {

namespace {

const QString kControlSubject = QStringLiteral("< control message >");
// The lines from id to flags. The icon text after them is not counted, as it is read as whatever
// remains.
constexpr qsizetype kRecordLines = 9;

// The number of keys of the message's catalog table; 0 when it holds no catalog to count.
qint32 catalogKeyCount(const TQmessage& message) {
    const auto catalog = message.get(QStringLiteral("encsCat")).objectAs<attachmentsCatalogTable>();
    return catalog ? qint32(catalog->catalogTable().len()) : 0;
}

} // namespace

TQenvelope::TQenvelope(QString id, QString who, double date, QString subject, qint32 folderID,
                       bool sentByMe)
    : who(std::move(who)), sentByMe(sentByMe), subject(std::move(subject)), date(date),
      folderID(folderID), id(std::move(id)), status(QStringLiteral("0")) {}

TQenvelope::TQenvelope(const TQmessage& message, const QString& subject, qint32 folderID,
                       bool sentByMe)
    : TQenvelope(message.get(QStringLiteral("id")).toText(),
                 message.get(sentByMe ? QStringLiteral("to") : QStringLiteral("orig")).toText(),
                 message
                     .get(message.defined(QStringLiteral("Mdelay")) ? QStringLiteral("Mdelay")
                                                                    : QStringLiteral("date"))
                     .toNumber(),
                 subject, folderID, sentByMe) {
    // Without "encs" the count stays at its default of -1, so 0 means that the message has "encs"
    // but no keys were counted.
    if (message.defined(QStringLiteral("encs"))) {
        enclosures = catalogKeyCount(message);
    }
    takeIconAndPriority(message);
}

// The full table's -1 is taken over as it comes, and the envelope then counts as having no icon. A
// "priority" is added to the flags as text, beside those already set.
void TQenvelope::takeIconAndPriority(const TQmessage& message) {
    if (message.defined(QStringLiteral("Micon"))) {
        iconIndex =
            TQmessengerStuff::TQMpictureStore(message.get(QStringLiteral("Micon")).toText());
    }
    if (message.defined(QStringLiteral("priority"))) {
        setFlag(message.get(QStringLiteral("priority")).toText());
    }
}

bool TQenvelope::isInternalMessage() const {
    return textEquals(subject, kControlSubject);
}

// This searches for a part of the text, not for a whole entry: with flags "high", asking for "hi"
// is true as well, and setFlag("hi") then adds nothing.
bool TQenvelope::hasFlag(const QString& flag) const {
    return textIndexOf(flags, flag) >= 0;
}

void TQenvelope::setFlag(const QString& flag) {
    if (!hasFlag(flag)) {
        flags += flag;
    }
}

QString TQenvelope::serialize() const {
    using SerializableStuff::serializeToString;
    QString record = serializeToString(id) + serializeToString(date) + serializeToString(folderID) +
                     serializeToString(subject) + serializeToString(who) +
                     serializeToString(status) + serializeToString(sentByMe) +
                     serializeToString(enclosures) + serializeToString(flags);
    // An index of -1 writes nothing after the ninth line, which the reader takes as no icon.
    if (iconIndex >= 0) {
        record += TQmessengerStuff::TQMpictureText(iconIndex);
    }
    return record;
}

bool TQenvelope::unserialize(const QString& text) {
    return unserializeEnvelope(text);
}

bool TQenvelope::unserializeEnvelope(QStringView text) {
    // Every line is decoded before a field changes: a damaged record is refused whole, so the
    // start-up pass and the rebuild see it instead of an envelope of empty fields.
    std::array<Variant, kRecordLines> values;
    qsizetype at = 0;
    for (Variant& value : values) {
        const qsizetype lineEnd = text.indexOf(u"\r\n", at);
        // The line is decoded without its CR LF. A record with fewer than nine line ends stops
        // here, while the values are still in the local array.
        if (lineEnd < 0 ||
            !SerializableStuff::typedStringToVariant(text.sliced(at, lineEnd - at), value)) {
            return false;
        }
        // Steps over the two characters of CR LF: a line end found at 5 makes the next line start
        // at 7.
        at = lineEnd + 2;
    }
    id = values[0].toText();
    date = values[1].toNumber();
    folderID = values[2].toInteger();
    subject = values[3].toText();
    who = values[4].toText();
    status = values[5].toText();
    sentByMe = values[6].toBoolean();
    enclosures = values[7].toInteger();
    // Older records kept a boolean in place of the flags.
    flags = values[8].kind() == Variant::Kind::Boolean
                ? (values[8].toBoolean() ? QStringLiteral("t") : QString())
                : values[8].toText();
    // All that follows the ninth line is the icon text, so a caller with a longer text must cut it
    // off at the envelope's end first. The text is entered in the icon table, and the index may
    // differ from the one the envelope had when it was written.
    const QStringView icon = text.sliced(at);
    iconIndex = icon.isEmpty() ? -1 : TQmessengerStuff::TQMpictureStore(icon.toString());
    return true;
}

} // namespace pax
