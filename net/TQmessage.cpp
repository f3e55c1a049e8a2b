/*
 * Keeps a message as a key table plus the order in which its keys were first set, and turns it
 * into bytes or text and back. set, deleteKey and clear keep table and order in step and drop the
 * cached encoding. buildEncodedMessage and serialize walk the order through encodePair, which
 * writes a file bundle as a file or as its path. unserialize reads the path form back through
 * decodeAndSet, which chooses by kindOf just as encodePair does. decodeAndSetReceived and
 * setEmptyReceived are narrower entries that leave bundle keys alone.
 */
#include "net/TQmessage.h"

#include "core/SerializableStuff.h"
#include "core/TextCompare.h"
#include "core/betaStuff.h"
#include "core/hashStuff.h"
#include "core/listUtilities.h"
#include "core/reportFailures.h"
#include "core/stringUtilities.h"
#include "net/TQnodeServices.h"
#include "net/TQstuff.h"
#include "net/attachmentsStuff.h"
#include "platform/system/fileUtilities.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <exception>

namespace pax {

namespace {

const QString kLineEnd = QStringLiteral("\r\n");
const QString kEnd = QStringLiteral(".\r\n");

// How the encoder and the decoder treat a key.
enum class KeyKind { Header, Date, Catalog, Bundle, Empty, Other };

KeyKind kindOf(const QString& key) {
    if (key.isEmpty()) {
        return KeyKind::Empty;
    }
    struct Special {
        QStringView key;
        KeyKind kind;
    };
    static constexpr Special kSpecial[] = {
        {u"plat", KeyKind::Header},      {u"vers", KeyKind::Header},
        {u"fromflags", KeyKind::Header}, {u"from", KeyKind::Header},
        {u"type", KeyKind::Header},      {u"date", KeyKind::Date},
        {u"encscat", KeyKind::Catalog},  {u"encscatmac", KeyKind::Catalog},
        {u"encs", KeyKind::Bundle},      {u"encsmac", KeyKind::Bundle},
    };
    // The length of "encscatmac". A longer key added to the table needs a larger value here, and
    // one with a new first letter needs that letter in the list below, or it would be treated as
    // Other.
    constexpr qsizetype longestSpecialKey = 10;
    if (key.size() > longestSpecialKey) {
        return KeyKind::Other;
    }
    // Most keys are none of these: the first letter rules them out without comparing.
    const char16_t first = key.front().unicode();
    // A first character outside ASCII is not ruled out here but left for sameFoldedKey to decide.
    if (first < 0x80 && !QStringView(u"pPvVfFtTdDeE").contains(QChar(first))) {
        return KeyKind::Other;
    }
    for (const Special& special : kSpecial) {
        if (sameFoldedKey(key, special.key)) {
            return special.kind;
        }
    }
    return KeyKind::Other;
}

// Builds the items of an encoding. Consecutive pairs share one text, so only a file starts a new
// item; texts become UTF-8 once, when the item is complete.
class Encoder {
public:
    void addPair(const QString& key, const QString& value) {
        m_text += key;
        m_text += kLineEnd;
        m_text += value;
        m_text += kLineEnd;
    }

    void addPair(const QString& key, const std::shared_ptr<fileRef>& file) {
        const qint64 length = file->length();
        m_text += key;
        m_text += u'.';
        m_text += QString::number(length);
        m_text += kLineEnd;
        // The key line has to be out as text before the file item, since the file's bytes follow
        // it directly. With no earlier text, "encs" and a file of 1200 bytes give the 11 bytes of
        // "encs.1200" and its line end, then the file, and m_size grows by 1211.
        flush();
        m_items.append(TQmessageItem{QByteArray(), file, length});
        m_size += length;
    }

    // The stored form: one text, as files were written as their paths.
    QString finishText() {
        // Returns only the pending text, so it fits an encoder that never took a file: a flush
        // would have moved earlier text into the items.
        m_text += kEnd;
        return m_text;
    }

    void finishItems(TQencodedMessage& items, qint64& size) {
        m_text += kEnd;
        flush();
        items = std::move(m_items);
        size = m_size;
    }

private:
    void flush() {
        if (!m_text.isEmpty()) {
            QByteArray bytes = m_text.toUtf8();
            // Counted in UTF-8 bytes, not characters, and read before the move below empties the
            // array.
            m_size += bytes.size();
            m_items.append(TQmessageItem{std::move(bytes), nullptr, 0});
            m_text.clear();
        }
    }

    QString m_text;
    TQencodedMessage m_items;
    qint64 m_size = 0;
};

// A receiver reads a "." in a key line as the start of a byte count, and a line break or other
// control character would cut or bend the key line.
bool isWritableKey(const QString& key) {
    return !key.isEmpty() && std::none_of(key.cbegin(), key.cend(), [](QChar c) {
        return c == u'.' || c.unicode() < 0x20 || c.unicode() == 0x7f;
    });
}

void encodePair(Encoder& encoder, const QString& key, const Variant& value, bool pathsOnly) {
    // Such a pair is logged and skipped while the rest of the message is still written. The key is
    // escaped for the log because it may hold control characters.
    if (!isWritableKey(key)) {
        TQNlog(3, QStringLiteral("TQmessage"),
               QStringLiteral("pair left out, its key cannot be written: \"") +
                   stringUtilities::escapeForLog(key) + u'"');
        return;
    }
    switch (kindOf(key)) {
    case KeyKind::Header:
        encoder.addPair(key, value.toText());
        return;
    case KeyKind::Date:
        // A date set by setHeader is a number and one read by decodeAndSet is text; toNumber
        // brings both to one written form.
        encoder.addPair(key, stringUtilities::doubleToString(value.toNumber()));
        return;
    case KeyKind::Catalog:
        // A value that is not a catalog drops the whole pair, key line included, so a reader's
        // alternation of key and value lines stays intact.
        if (const auto catalog = value.objectAs<Serializable>()) {
            encoder.addPair(key, catalog->serialize());
        }
        return;
    case KeyKind::Bundle:
        if (const auto file = value.objectAs<fileRef>()) {
            if (pathsOnly) {
                encoder.addPair(key, file->path());
            } else {
                encoder.addPair(key, file);
            }
        }
        return;
    case KeyKind::Empty:
        return;
    case KeyKind::Other:
        break;
    }
    QString typed;
    // A value without a typed form is left out together with its key.
    if (SerializableStuff::variantToTypedString(value, typed)) {
        encoder.addPair(key, typed);
    }
}

// The decimal digits at the end of text; "" when it does not end in one.
QString trailingDigits(const QString& text) {
    qsizetype start = text.size();
    // isDigit also accepts digits of other scripts, so the second test narrows it to 0 to 9.
    // "in/att12/305" gives "305", as the slash stops the walk.
    while (start > 0 && text.at(start - 1).isDigit() && text.at(start - 1).unicode() < 0x80) {
        --start;
    }
    return text.sliced(start);
}

} // namespace

TQmessage::TQmessage() = default;

TQmessage::TQmessage(QString attachmentsFolder)
    : m_attachmentsFolder(std::move(attachmentsFolder)) {}

TQmessage::TQmessage(const QString& type, const TQnodeServices& node, const QString& destinations,
                     const Clock& clock) {
    setHeader(type, node, destinations, double(clock.utcSeconds()));
}

TQmessage::TQmessage(const QString& type, const TQnodeServices& node, const QString& destinations,
                     double date) {
    setHeader(type, node, destinations, date);
}

// The order of these calls is the order in which the pairs are written, "to" coming last and only
// when there are destinations.
void TQmessage::setHeader(const QString& type, const TQnodeServices& node,
                          const QString& destinations, double date) {
    m_attachmentsFolder = node.attachmentsFolder();
    set(QStringLiteral("plat"), TQNplatform());
    set(QStringLiteral("vers"), node.version());
    set(QStringLiteral("fromFlags"), node.myFlags());
    set(QStringLiteral("from"), node.myname());
    set(QStringLiteral("type"), type);
    set(QStringLiteral("date"), date);
    if (!destinations.isEmpty()) {
        set(QStringLiteral("to"), destinations);
    }
}

void TQmessage::set(const QString& key, const Variant& value) {
    // Must be asked before the table is changed: afterwards a new key would look old, never enter
    // m_order and so never be encoded. A key set again keeps its first place.
    if (!defined(key)) {
        m_order.append(key);
    }
    aHash::set(key, value);
    m_encodedAs = Encoding::None;
}

// Takes the key out of the order as well as the table, so a later set appends it at the end.
void TQmessage::deleteKey(const QString& key) {
    m_encodedAs = Encoding::None;
    const auto at = std::find_if(m_order.begin(), m_order.end(),
                                 [&key](const QString& item) { return textEquals(item, key); });
    if (at != m_order.end()) {
        m_order.erase(at);
    }
    aHash::deleteKey(key);
}

void TQmessage::clear() {
    // The order must never name a key the table lacks, or a key set again would be written twice.
    m_order.clear();
    aHash::clear();
    m_encodedAs = Encoding::None;
}

// Only the pairs and the attachments folder go over; the cached encoding does not, so the copy is
// encoded for itself.
std::shared_ptr<hash> TQmessage::clone() const {
    auto copy = std::make_shared<TQmessage>(m_attachmentsFolder);
    hashStuff::copyHash(*this, *copy);
    return copy;
}

// The reference is to a member, so a later call that encodes again, after a change or with the
// other pathsOnly, replaces what an earlier caller still looks at.
const TQencodedMessage& TQmessage::buildEncodedMessage(const QString& platform, bool pathsOnly) {
    Q_UNUSED(platform);
    // A message sent to many recipients is encoded once: every connection shares the same bytes.
    const Encoding wanted = pathsOnly ? Encoding::Paths : Encoding::Wire;
    if (m_encodedAs == wanted) {
        return m_encodedMessage;
    }
    try {
        // Reset first and set to the wanted form only after finishItems, so a failure halfway is
        // reported and the next call encodes again instead of trusting the cache.
        m_encodedAs = Encoding::None;
        Encoder encoder;
        for (const QString& key : std::as_const(m_order)) {
            encodePair(encoder, key, get(key), pathsOnly);
        }
        encoder.finishItems(m_encodedMessage, m_encodedMessageSize);
        m_encodedAs = wanted;
    } catch (const std::exception& e) {
        betaStuff::betaException(e, QStringLiteral("buildEncodedMessage"));
    }
    return m_encodedMessage;
}

// Writes bundles as paths and leaves the cached encoding alone, which lets it be const.
QString TQmessage::serialize() const {
    return reportFailures(QStringLiteral("TQmessage.serialize"), QString(), [&] {
        Encoder encoder;
        for (const QString& key : m_order) {
            encodePair(encoder, key, get(key), true);
        }
        return encoder.finishText();
    });
}

// Reads key and value lines in turn until a line holding only "." or the end of the text. A pair
// cut off before its value's line end is dropped, earlier pairs stay, and the result is still
// true. Pairs already in the message are not cleared first.
bool TQmessage::unserialize(const QString& text) {
    qsizetype at = 0;
    for (;;) {
        const qsizetype keyEnd = text.indexOf(kLineEnd, at);
        if (keyEnd < 0) {
            break;
        }
        const QString key = text.sliced(at, keyEnd - at);
        if (key == u'.') {
            break;
        }
        const qsizetype valueStart = keyEnd + kLineEnd.size();
        const qsizetype valueEnd = text.indexOf(kLineEnd, valueStart);
        if (valueEnd < 0) {
            break;
        }
        decodeAndSet(key, text.sliced(valueStart, valueEnd - valueStart));
        at = valueEnd + kLineEnd.size();
    }
    setMesssageTextEncoding();
    return true;
}

QString TQmessage::type() const {
    return QStringLiteral("TQme");
}

// Catches failures for each pair, so one bad value is reported and the caller can go on with the
// next.
void TQmessage::decodeAndSet(const QString& key, const QString& value) {
    try {
        switch (kindOf(key)) {
        case KeyKind::Header:
        case KeyKind::Date:
            set(key, value);
            return;
        case KeyKind::Catalog:
            decodeAndSetAttachmentsCatalog(key, value);
            return;
        case KeyKind::Bundle:
            decodeAndSetAttachments(key, value);
            return;
        case KeyKind::Empty:
        case KeyKind::Other:
            break;
        }
        Variant decoded;
        // A value that does not decode, or decodes to nil, leaves the key unset.
        if (SerializableStuff::typedStringToVariant(value, decoded) && !decoded.isNil()) {
            set(key, decoded);
        }
    } catch (const std::exception& e) {
        betaStuff::betaException(e, QStringLiteral("decodeAndSet"));
    }
}

// As text, a bundle's value is a path that decodeAndSet would turn into a reference to a file in
// the local attachments folder. A received message must not choose such a file, so the pair is
// ignored.
void TQmessage::decodeAndSetReceived(const QString& key, const QString& value) {
    if (kindOf(key) != KeyKind::Bundle) {
        decodeAndSet(key, value);
    }
}

void TQmessage::setEmptyReceived(const QString& key) {
    if (kindOf(key) != KeyKind::Bundle) {
        set(key, QString());
    }
}

void TQmessage::decodeAndSetAttachmentsCatalog(const QString& key, const QString& text) {
    const auto catalog =
        SerializableStuff::NewSerializableObject(QStringLiteral("attachmentsCatalog"));
    // The key is set only when the whole catalog could be read, so the message never gets a
    // half-filled one from here.
    if (catalog && catalog->unserialize(text)) {
        set(key, catalog);
    }
}

void TQmessage::decodeAndSetAttachments(const QString& key, const QString& text) {
    set(key, bundleForStoredPath(text));
}

std::shared_ptr<fileRef> TQmessage::bundleForStoredPath(const QString& path) const {
    // Only the final digits count: a stored path never leads outside the attachments folder.
    const QString name = trailingDigits(path);
    // Gives a reference to a fixed name in the application folder instead of null, so callers get
    // a fileRef in either case. Otherwise "old/place/305" becomes the file 305 in
    // m_attachmentsFolder, wherever it was stored before.
    if (name.isEmpty() || m_attachmentsFolder.isEmpty()) {
        return std::make_shared<fileRef>(
            QDir(fileUtilities::fileUtilsGetApplicationFolder()).filePath(QStringLiteral("__x")));
    }
    return std::make_shared<fileRef>(QDir(m_attachmentsFolder).filePath(name));
}

// A null bundle changes nothing. A bundle whose file is missing still leaves the catalog in the
// message, but no "encs" key, so hasAttachments does not count it.
void TQmessage::setAttachments(const std::shared_ptr<fileRef>& bundle,
                               const std::shared_ptr<Serializable>& catalog, bool macBinary) {
    Q_UNUSED(macBinary);
    if (!bundle) {
        return;
    }
    set(QStringLiteral("encsCat"), catalog);
    if (bundle->exists()) {
        set(QStringLiteral("encs"), bundle);
    }
}

bool TQmessage::hasAttachments() const {
    return defined(QStringLiteral("encs")) || defined(QStringLiteral("encsMac"));
}

// Deletes files only: the keys stay in the message, and hasAttachments still answers true
// afterwards.
void TQmessage::deleteAttachments() {
    for (const QString& key : {QStringLiteral("encs"), QStringLiteral("encsMac")}) {
        if (const auto bundle = get(key).objectAs<fileRef>()) {
            deleteAttachmentsBundle(*bundle);
        }
    }
}

void TQmessage::deleteAttachmentsBundle(const fileRef& bundle) {
    QDir unpacked(attachmentsStuff::getAttachmentFolderFromBundle(bundle.path()));
    if (unpacked.exists()) {
        const QFileInfoList items = unpacked.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot |
                                                           QDir::Hidden | QDir::System);
        for (auto item = items.crbegin(); item != items.crend(); ++item) {
            // A link to a folder is removed as a link, so the folder it points to is not entered
            // or emptied. Real subfolders go only when they are empty, as rmdir refuses others.
            if (item->isDir() && !item->isSymLink()) {
                unpacked.rmdir(item->fileName());
            } else {
                unpacked.remove(item->fileName());
            }
        }
        // Works from the parent folder and succeeds only when nothing is left inside.
        QDir(QFileInfo(bundle.path()).path()).rmdir(unpacked.dirName());
    }
    bundle.remove();
}

void TQmessage::setMesssageTextEncoding() {}

QString TQmessage::getTo() const {
    return defined(QStringLiteral("to")) ? get(QStringLiteral("to")).toText() : QString();
}

void TQmessage::fillDestNameStrings(QString& to, QString& cc, QString& bcc) const {
    const QString separator = QStringLiteral(";");
    const list names = listUtilities::splitList(getTo(), separator);
    const list ccNames =
        listUtilities::splitList(get(QStringLiteral("ccDestNames")).toText(), separator);
    const list bccNames =
        listUtilities::splitList(get(QStringLiteral("bccDestNames")).toText(), separator);
    for (qsizetype i = 0; i < names.len(); ++i) {
        const QString name = names.get(i).toText();
        // The cc list is asked first, so a name in both lists goes to cc. With "Ann;Bob;Cy" as
        // destinations and "Bob" as cc, to grows to ";Ann;Cy" and cc to ";Bob".
        QString& target = listUtilities::inStringList(name, ccNames)    ? cc
                          : listUtilities::inStringList(name, bccNames) ? bcc
                                                                        : to;
        target += separator + name;
    }
    // Each name was added with a separator before it, so the first character is cut. The strings
    // therefore have to come in empty, or the cut would take a character of the caller's text.
    to.remove(0, 1);
    cc.remove(0, 1);
    bcc.remove(0, 1);
}

void TQmessage::getToCCDestNames(list& toList, list& ccList) const {
    const QString separator = QStringLiteral(";");
    const list bccNames =
        listUtilities::splitList(get(QStringLiteral("bccDestNames")).toText(), separator);
    if (defined(QStringLiteral("ccDestNames"))) {
        // Takes the cc names as they are listed, without checking them against the destinations.
        // When the key is missing, the list the caller passed in stays and still filters the loop
        // below.
        ccList = listUtilities::splitList(get(QStringLiteral("ccDestNames")).toText(), separator);
    }
    const list names = listUtilities::splitList(getTo(), separator);
    for (qsizetype i = 0; i < names.len(); ++i) {
        const QString name = names.get(i).toText();
        // Names found only in the bcc list end up in neither result, which keeps them hidden from
        // whoever is shown the two lists. toList is appended to, not emptied first.
        if (!listUtilities::inStringList(name, bccNames) &&
            !listUtilities::inStringList(name, ccList)) {
            toList.append(name);
        }
    }
}

} // namespace pax
