/*
 * Starts and ends the messenger and supplies its smaller services: opening the stores, taking up
 * undelivered mail again, log lines, user status and record lookup. The constructor may repair the
 * data folder, then opens the message and envelope stores and prepares two timers. start() must
 * follow once a shared pointer owns the object; it registers with the node and walks the stored
 * envelopes. Undelivered records go into the expiration queue, and an unreadable envelope is
 * removed while its message is put aside. One key links a message to its envelope across both
 * stores.
 */
#include "messenger/TQmessenger.h"

#include "core/TextCompare.h"
#include "core/reportFailures.h"
#include "core/stringUtilities.h"
#include "messenger/TQenvelopeDelivery.h"
#include "messenger/TQenvelopeFactory.h"
#include "messenger/TQenvelopeIterator.h"
#include "messenger/TQexpirationQueue.h"
#include "messenger/TQmessengerClient.h"
#include "messenger/VKfHash.h"
#include "messenger/storeRebuild.h"
#include "net/TQmessage.h"
#include "net/TQstuff.h"
#include "node/TQdestinationList.h"
#include "node/TQnetworkScanner.h"
#include "node/TQnode.h"
#include "node/peerInputGuard.h"
#include "platform/Files.h"
#include "storage/fHashNames.h"
#include "storage/storedHash.h"

#include <QDir>
#include <QFile>

namespace pax {

namespace {

// How often waits of refused and busy recipients are looked at: a busy one waits seconds.
constexpr int kRetryLookMilliseconds = 1000;

const QString kRebuiltItems = QStringLiteral("Rebuilt Items");

// Plain C strings let the table be constexpr; the texts become QString only when a line is logged.
struct LogTemplate {
    const char* key;
    const char* text;
};
constexpr LogTemplate kTemplates[] = {
    {"templateDelivered", "Message to $1 delivered"},
    {"templateQueued", "Message to $1 queued"},
    {"templateReceived", "Message from $1 arrived"},
    {"templateRequeued", "Message to $1 re-queued"},
    {"templateSent", "Message to $1 sent"},
};

// text with its first "$1" replaced by the name, escaped for the log.
QString withName(QString text, const QString& name) {
    // Only the first marker is replaced, and the inserted name is not searched again, so a name
    // that itself contains "$1" cannot trigger a second replacement.
    const qsizetype at = text.indexOf(QStringLiteral("$1"));
    if (at >= 0) {
        text.replace(at, 2, stringUtilities::escapeForLog(name));
    }
    return text;
}

// The message file's name in folder for the key, in whatever spelling it was written; "" if none.
QString fileOfKey(const QDir& folder, const QString& key) {
    // Hidden and system files are listed too; otherwise a message whose file name starts with a
    // dot would be missed on Unix.
    const QStringList names =
        folder.entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& name : names) {
        if (textEquals(fHashNames::keyOf(name), key)) {
            return name;
        }
    }
    return QString();
}

// A name in folder that no item has yet: name itself, else name with " 2", " 3" … after it.
QString freeNameIn(const QDir& folder, const QString& name) {
    // Numbering starts at 2 because the plain name counts as the first: with "m" and "m 2"
    // present, the loop tries both and returns "m 3".
    QString candidate = name;
    for (int n = 2; folder.exists(candidate); ++n) {
        candidate = name + u' ' + QString::number(n);
    }
    return candidate;
}

} // namespace

// No shared pointer owns the object yet, so weak_from_this() would be empty here; registering with
// the node is therefore left to start().
TQmessenger::TQmessenger(const QString& dataFolder, TQnode& node, TQmessengerClient* client,
                         bool rebuild, const QString& rebuildFolder, windowRebuild* rebuildNotice)
    : m_node(node), m_client(client), m_dataFolder(dataFolder), m_rebuildNotice(rebuildNotice) {
    reportFailures(QStringLiteral("TQm"), [&] {
        TQenvelopeFactory::registerFactory();
        if (rebuild) {
            // The parameter hides the method of the same name, hence this->. During construction
            // the virtual call reaches this class's version, not an override in a derived class.
            // It has to come before the stores below are opened.
            this->rebuildFolder(rebuildFolder);
        }
        const QDir folder(dataFolder);
        m_messages = std::make_shared<VKfHash>(folder.filePath(QStringLiteral("messages")),
                                               QString(), QString(), node.files());
        m_envelopeFiles = std::make_shared<fHash>(folder.filePath(QStringLiteral("envelopes")),
                                                  QString(), QString(), node.files());
        // The cast gives both list elements the type fHash*, without which the loop's list has no
        // single type. The lambda copies name because it is kept after the loop variable is gone.
        for (fHash* store : {static_cast<fHash*>(m_messages.get()), m_envelopeFiles.get()}) {
            const QString name = QDir(store->root()).dirName();
            store->setFailureLog([name](const QString& text) {
                TQNlog(3, QStringLiteral("TQmessenger"), name + QStringLiteral(": ") + text);
            });
        }
        // Built on top of m_envelopeFiles, so that store must exist first.
        m_envelopes = std::make_shared<storedHash>(m_envelopeFiles);
        m_expirationQueue = std::make_unique<TQexpirationQueue>(*this, clock());
        m_retryTimer.setInterval(kRetryLookMilliseconds);
        // The timer is only configured here, not started. Capturing this is sound because the
        // timer is a member and its connection ends with it.
        QObject::connect(&m_retryTimer, &QTimer::timeout, [this] { retryRefusedSends(); });
        // Single shot: each start leads to one write, which covers the results gathered during the
        // wait.
        m_recordWrites.setSingleShot(true);
        m_recordWrites.setInterval(kRecordWriteDelay);
        QObject::connect(&m_recordWrites, &QTimer::timeout, [this] { writeRecords(); });
    });
}

TQmessenger::~TQmessenger() {
    // Results still waiting for the timer would be lost with it, so they are written while the
    // stores exist.
    writeRecords();
    if (m_scanner) {
        m_scanner->detach(); // its timer may still fire; nobody is told any more
    }
    // The directory is asked for again because the node may have dropped it since start()
    // registered.
    if (m_registered && m_node.destinationList()) {
        m_node.destinationList()->unregisterDestinationStatusClient(this);
    }
}

void TQmessenger::start() {
    reportFailures(QStringLiteral("TQm"), [&] {
        if (TQdestinationList* directory = m_node.destinationList()) {
            directory->registerDestinationStatusClient(this);
            m_registered = true;
        }
        m_node.registerReceiverClient(weak_from_this(), QStringLiteral("msg"));
        TQenvelopeIterator walk = iterateEnvelopes();
        std::shared_ptr<TQenvelope> envelope;
        // The walk also yields entries with a null envelope, which resumeEnvelope treats as
        // unreadable; the key is then the only handle on them.
        while (walk.nextEnvelope(envelope)) {
            resumeEnvelope(walk.lastKeyDelivered(), envelope);
        }
    });
}

void TQmessenger::resumeEnvelope(const QString& key, const std::shared_ptr<TQenvelope>& envelope) {
    if (!envelope) {
        setAsideUnreadable(key);
        return;
    }
    // A received message has a plain envelope and fails the cast; it needs no resuming, nor does a
    // record with nobody left to deliver to.
    const auto record = std::dynamic_pointer_cast<TQenvelopeDelivery>(envelope);
    if (!record || !record->isMessageNotDelvered()) {
        return;
    }
    // The base keepMessage always agrees, so this branch runs only when a derived class declines
    // the message.
    if (!keepMessage(record->id)) {
        returnMessageToSender(record->id, QString());
        return;
    }
    // In memory only: the file keeps its marks until the next result saves the record.
    record->clearInProgress();
    m_expirationQueue->insert(*record);
}

// Received mail is never lost: an envelope that cannot be read costs its summary, not the message.
void TQmessenger::setAsideUnreadable(const QString& key) {
    m_envelopes->deleteKey(key);
    const QDir messages(m_messages->root());
    // The key may be spelled differently from the file name, so the file is searched for instead
    // of being opened by key.
    const QString name = fileOfKey(messages, key);
    if (name.isEmpty()) {
        return;
    }
    const QDir rebuilt(rebuiltItemsFolder());
    if (!rebuilt.exists() && !QDir().mkpath(rebuilt.path())) {
        return; // the message stays where it is
    }
    // Applied on every use, so a folder that already existed is also limited to its owner.
    QFile::setPermissions(rebuilt.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // QFile::rename does not overwrite an existing file, so a free name is chosen first: a second
    // "m" is stored as "m 2".
    QFile::rename(messages.filePath(name), rebuilt.filePath(freeNameIn(rebuilt, name)));
}

QString TQmessenger::rebuiltItemsFolder() const {
    return QDir(m_dataFolder).filePath(kRebuiltItems);
}

void TQmessenger::rebuildFolder(const QString& folder) {
    reportFailures(QStringLiteral("app.rebuildFolder"),
                   [&] { storeRebuild(defaultFiles(), m_rebuildNotice).run(folder); });
}

std::shared_ptr<Serializable> TQmessenger::serializableFactoryNew(const QString& typeTag) {
    return reportFailures(QStringLiteral("TQm.serializableFactoryNew"),
                          std::shared_ptr<Serializable>(),
                          [&] { return TQenvelopeFactory().serializableFactoryNew(typeTag); });
}

TQenvelopeIterator TQmessenger::iterateEnvelopes() {
    return TQenvelopeIterator(m_envelopes);
}

// An override returning false makes resumeEnvelope return the message to its sender at start-up.
bool TQmessenger::keepMessage(const QString& /*messageID*/) {
    return true;
}

// The base ignores the error, so every failure passed here is requeued alike; an override can tell
// them apart.
void TQmessenger::handleRequeuing(const QString& /*messageID*/, const QString& /*error*/,
                                  TQmessage& message, TQenvelopeDelivery& record) {
    reQueueMessage(message, record);
}

void TQmessenger::makeLogEntry(const QString& text, qint32 level) {
    TQNlog(level, QString(), text);
}

// An unknown key logs nothing. A match goes through the two-argument overload, so overriding that
// one catches these lines too: "templateQueued" with the name Ann gives "Message to Ann queued".
void TQmessenger::makeLogEntry(const QString& templateKey, const QString& name, qint32 level,
                               bool /*flag*/) {
    reportFailures(QStringLiteral("TQm.makeLogEntry2"), [&] {
        for (const LogTemplate& entry : kTemplates) {
            if (templateKey == QLatin1String(entry.key)) {
                makeLogEntry(withName(QString::fromLatin1(entry.text), name), level);
                return;
            }
        }
    });
}

void TQmessenger::logUserStatusChange(const QString& name, bool cameOnline) {
    reportFailures(QStringLiteral("TQm.logUserStatusChange"), [&] {
        makeLogEntry(withName(cameOnline ? QStringLiteral("$1 came on-line")
                                         : QStringLiteral("$1 went off-line"),
                              name),
                     loggingLevelUserStatus);
    });
}

void TQmessenger::destinationStatusChanged(const QString& name, const QString& status) {
    guardPeerInput(QStringLiteral("TQmdestinationStatusChanged"), [&] {
        // Any status other than exactly "1" is logged as going off-line.
        logUserStatusChange(name, status == QLatin1String("1"));
        if (status == QLatin1String("1")) {
            // Once the user is on-line, the repeated pings kept for him have no purpose.
            m_revivals.forget(name);
        }
    });
}

void TQmessenger::destinationStatusRefresh(TQdestinationList& /*list*/, const QString& /*name*/) {}

const Clock& TQmessenger::clock() const {
    return m_node.clock();
}

Variant TQmessenger::storedValue(TQmessage& message) {
    // The empty deleter leaves ownership with the caller, so the value must not be used after the
    // message is gone.
    return Variant(std::shared_ptr<TQmessage>(&message, [](TQmessage*) {}));
}

std::shared_ptr<TQenvelopeDelivery> TQmessenger::recordOf(const QString& messageID) const {
    auto record = m_envelopes->get(messageID).objectAs<TQenvelopeDelivery>();
    if (record) {
        // Set on every lookup, so a record just read from its file works with the node's clock
        // before a caller uses it.
        record->setClock(clock());
    }
    return record;
}

} // namespace pax
