#pragma once

#include "core/Clock.h"
#include "core/Serializable.h"
#include "core/aHash.h"
#include "core/list.h"
#include "net/fileRef.h"

#include <QByteArray>
#include <QList>
#include <QStringList>

#include <memory>

namespace pax {

class TQnodeServices;

// One item of a message's wire form: the bytes of a run of consecutive text pairs, or a file
// whose raw bytes follow the text before it. A file item goes out with exactly the length its key
// line announced.
struct TQmessageItem {
    QByteArray text;
    std::shared_ptr<fileRef> file; // set for a file item, whose text is then empty
    qint64 length = 0;             // a file item's length when it was encoded
    bool isFile() const { return file != nullptr; }
};
using TQencodedMessage = QList<TQmessageItem>;

// The unit of all traffic between nodes: an ordered key/value record whose pairs go on the wire
// and into storage in the order in which each key was first set. Keys compare without letter case.
// Enumeration through nthKey follows the table, not that order; only the encoder walks the order.
class TQmessage : public aHash, public Serializable {
public:
    // An empty message; stored bundle paths then map to a placeholder that never exists.
    TQmessage();
    // An empty message whose stored bundle paths map into the given attachments folder.
    explicit TQmessage(QString attachmentsFolder);
    // A message with the node's header: plat, vers, fromFlags, from, type, date (now, in whole
    // UTC seconds) and, when destinations is not empty, "to".
    TQmessage(const QString& type, const TQnodeServices& node, const QString& destinations,
              const Clock& clock = SystemClock::instance());
    TQmessage(const QString& type, const TQnodeServices& node, const QString& destinations,
              double date);

    // A new key goes to the end of the order; a key set again keeps its place.
    void set(const QString& key, const Variant& value) override;
    void deleteKey(const QString& key) override;
    void clear() override;
    // A message with the same pairs, in this table's enumeration order.
    std::shared_ptr<hash> clone() const override;
    const QStringList& order() const { return m_order; }

    // The wire items, built when the pairs changed since the last build (or it was of the other
    // kind) and kept until the next one. With pathsOnly, files are written as their paths (the
    // stored form) and the result is a single text item. The platform text does not change the
    // result. A pair whose key is empty or holds "." or a control character
    // cannot be read back, so it is left out and logged at level 3.
    const TQencodedMessage& buildEncodedMessage(const QString& platform, bool pathsOnly);
    const TQencodedMessage& encodedMessage() const { return m_encodedMessage; }
    // Bytes of the last encoding: its text items plus its files.
    qint64 encodedMessageSize() const { return m_encodedMessageSize; }

    // The stored form, and its reading. Reading never fails: a text cut short gives the pairs that
    // were complete; a last pair without its line end is dropped.
    QString serialize() const override;
    bool unserialize(const QString& text) override;
    QString type() const override;

    // Stores one pair read from storage: header values as raw text, bundle paths as files of the
    // attachments folder, catalogs through their own reader, everything else as a typed string
    // (an unreadable one is dropped).
    void decodeAndSet(const QString& key, const QString& value);
    // The same for a pair read from a peer. A bundle arrives only as streamed bytes, so a bundle
    // key carrying a path is dropped: a peer never names a local file.
    void decodeAndSetReceived(const QString& key, const QString& value);
    // A pair read from a peer whose value was counted as zero bytes: the key gets the empty text.
    void setEmptyReceived(const QString& key);

    // Sets "encsCat" to the catalog and, when the bundle file exists, "encs" to the bundle.
    void setAttachments(const std::shared_ptr<fileRef>& bundle,
                        const std::shared_ptr<Serializable>& catalog, bool macBinary);
    bool hasAttachments() const;
    // Deletes the bundles named by "encs" and "encsMac" with their unpacked attachments.
    void deleteAttachments();
    // Deletes the folder of unpacked attachments (the bundle's sibling named by the bundle's name
    // and "f") with its items, then the bundle. What cannot be deleted is left as it is.
    static void deleteAttachmentsBundle(const fileRef& bundle);

    // Texts are Unicode from end to end and travel as UTF-8, so "encoding" asks for no change.
    void setMesssageTextEncoding();

    // "to" as text; "" when absent.
    QString getTo() const;
    // Splits the names of "to" into to, cc and bcc by "ccDestNames" and "bccDestNames".
    void fillDestNameStrings(QString& to, QString& cc, QString& bcc) const;
    // Appends to toList the names of "to" in neither the bcc nor the cc list; ccList becomes
    // "ccDestNames" when present. An absent or empty "to" adds no name.
    void getToCCDestNames(list& toList, list& ccList) const;

private:
    void setHeader(const QString& type, const TQnodeServices& node, const QString& destinations,
                   double date);
    void decodeAndSetAttachmentsCatalog(const QString& key, const QString& text);
    void decodeAndSetAttachments(const QString& key, const QString& text);
    std::shared_ptr<fileRef> bundleForStoredPath(const QString& path) const;

    QStringList m_order;
    QString m_attachmentsFolder;
    enum class Encoding { None, Wire, Paths };

    TQencodedMessage m_encodedMessage;
    qint64 m_encodedMessageSize = 0;
    Encoding m_encodedAs = Encoding::None; // what m_encodedMessage holds of the current pairs
};

} // namespace pax
