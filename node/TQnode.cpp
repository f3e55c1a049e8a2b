/*
 * Ties the local peer together: it creates the directory, keeps the node's name and flags in step
 * with the own entry, and answers received messages. handleMessage checks type and sender, then
 * dispatch either answers the message itself or passes it to a receiver. The reply leaves at once,
 * or after the commit if the handling noted something to be saved. Directory and node share that
 * commit, which is why close() drops the directory first and commits last. After close() the
 * directory pointer is null, and the methods here that change the directory test for it.
 */
#include "node/TQnode.h"

#include "core/TextCompare.h"
#include "core/aHash.h"
#include "core/betaStuff.h"
#include "core/plainName.h"
#include "core/reportFailures.h"
#include "net/TQconnQueue.h"
#include "net/TQencryptionHeader.h"
#include "net/TQfreshMessages.h"
#include "net/TQmessage.h"
#include "net/TQreceiveConn.h"
#include "net/TQreceiverClient.h"
#include "net/TQsendSlots.h"
#include "net/TQstuff.h"
#include "net/helloPacket.h"
#include "node/TQdestinationList.h"
#include "node/TQnodeContext.h"
#include "node/discoveryPings.h"
#include "node/networkInformation.h"
#include "node/subnetStuff.h"
#include "storage/groupCommit.h"
#include "storage/preferences.h"

#include <QScopedValueRollback>

namespace pax {

namespace {

const QString kSource = QStringLiteral("TQnode");
const QString kHandleLocation = QStringLiteral("TQnode:handleMessage");

} // namespace

TQnode::TQnode(const TQnodeParameters& params, TQnodeClient* client, TQnodeContext& context)
    : m_context(context), m_sendQ(std::make_shared<TQconnQueue>()),
      m_sendSlots(std::make_unique<TQsendSlots>()),
      m_freshMessages(std::make_unique<TQfreshMessages>()),
      m_discoveryPings(std::make_unique<discoveryPings>()),
      m_commit(std::make_shared<groupCommit>()), m_nodeClient(client) {
    reportFailures(QStringLiteral("TQnode:TQnode"), [&] {
        // The parameters come first: createDirectory looks up m_myname, and the directory receives
        // this node while it is being built.
        setParams(params);
        createDirectory(params);
    });
}

TQnode::~TQnode() {
    // Queued connections refer to this node: they end before it goes.
    close();
}

void TQnode::createDirectory(const TQnodeParameters& params) {
    // The directory writer keeps the file private, or group-shared in a group's folder, never
    // world-writable: any account could plant addresses for scans to ping.
    m_destinations =
        std::make_unique<TQdestinationList>(params.destListFile, params.deletedNameFile,
                                            params.privateNotesFile, this, m_context.clock());
    m_destinations->setNetworkInformation(m_context.machineNetwork());
    // Set before the first save below, so that this save already goes through the node's commit.
    m_destinations->setCommit(m_commit);
    // True when the loaded directory lacks the own name, as with a new file or a name changed in
    // the parameters.
    if (!m_destinations->defined(m_myname)) {
        m_destinations->setDefault(true);
        m_destinations->save();
    }
}

// Sets the node's own fields and nothing else. A different myname does not rename the entry in the
// directory; doChangeName does both.
void TQnode::setParams(const TQnodeParameters& params) {
    m_myname = params.myname;
    m_port = params.port;
    m_realSendToSelf = params.realSendToSelf;
    m_useCompression = params.useCompression;
    m_version = params.version;
    m_attachmentsFolder = params.attachmentsFolder;
}

std::shared_ptr<Files> TQnode::files() const {
    return m_context.files();
}

// The order matters: the sends end while the directory still exists, the directory goes next, and
// the commit then covers everything it appended. The destructor calls this again after an explicit
// close, which is why the directory is tested.
void TQnode::close() {
    clearSendQueue(0);
    if (m_destinations) {
        m_destinations->detachNode();
        m_destinations.reset();
    }
    m_commit->commit();
}

void TQnode::registerReceiverClient(std::weak_ptr<TQreceiverClient> client, const QString& type) {
    // The key is folded here and in receiverFor alike; folding in one place alone would make
    // lookups miss.
    m_receiveClients.insert(foldedKey(type), std::move(client));
}

// Null both for a type nobody registered and for a receiver that has since been destroyed, so
// dispatch refuses the two cases in the same way.
std::shared_ptr<TQreceiverClient> TQnode::receiverFor(const QString& type) const {
    return m_receiveClients.value(foldedKey(type)).lock();
}

void TQnode::setCrypter(std::shared_ptr<TQencryption> crypter) {
    m_crypter = std::move(crypter);
}

TQdirectory* TQnode::destinations() const {
    return m_destinations.get();
}

const Clock& TQnode::clock() const {
    return m_context.clock();
}

// --- flags and names ---------------------------------------------------------------------------

void TQnode::myFlagsSet(const QString& flag) {
    // The flags form one run of text that is searched without separators. A flag already in it is
    // not added twice and causes no save.
    if (flag.isEmpty() || textIndexOf(m_myFlags, flag) >= 0) {
        return;
    }
    m_myFlags += flag;
    copyFlagsToOwnEntry();
}

void TQnode::myFlagsClear(const QString& flag) {
    if (flag.isEmpty() || textIndexOf(m_myFlags, flag) < 0) {
        return;
    }
    // Removes every occurrence, whatever its case: clearing "S" from "as" leaves "a".
    m_myFlags.remove(flag, Qt::CaseInsensitive);
    copyFlagsToOwnEntry();
}

void TQnode::copyFlagsToOwnEntry() {
    if (!m_destinations) {
        return;
    }
    // The directory keeps its own copy of the flags in the own entry, so each change of m_myFlags
    // has to be repeated there.
    if (const auto own = m_destinations->destination(m_myname)) {
        own->flags = m_myFlags;
    }
    m_destinations->save();
}

void TQnode::doChangeName(const QString& oldName, const QString& newName, double time) {
    if (!m_destinations) {
        return;
    }
    if (newName.isEmpty() || !isPlainName(newName)) {
        TQNlogRefusedName(kSource, newName);
        return;
    }
    // Puts the former value back on every way out, an exception included, so observers cannot be
    // left believing a rename is still running.
    const QScopedValueRollback<bool> renaming(m_changingName, true);
    m_destinations->changeName(oldName, newName, time);
    // m_myname still holds the old name up to the assignment below, also while changeName runs;
    // observers that ask for it during the rename get the old one.
    if (textEquals(oldName, m_myname)) {
        if (preferences* identity = m_context.identity()) {
            aHash changes;
            changes.set(QStringLiteral("name"), newName);
            identity->applyChangesNoCallback(changes);
        }
        m_myname = newName;
    }
    m_destinations->save();
}

bool TQnode::doDeleteName(const QString& name, double time) {
    if (!m_destinations || textEquals(name, m_myname)) {
        return false;
    }
    if (name.isEmpty() || !isPlainName(name)) {
        TQNlogRefusedName(kSource, name);
        return false;
    }
    // A later deletion time would keep the user out for good: the merge gate refuses older news.
    const double latest = double(clock().utcSeconds() + maxDeletionLeadSeconds);
    // Written as a negation so that a NaN, which fails every comparison, is replaced too. With the
    // clock at 1000 the limit is 1300: a time of 1200 stays, while 5000 and NaN become 1300.
    if (!(time <= latest)) {
        time = latest;
    }
    m_destinations->deleteKey(name, time, true);
    m_destinations->save();
    // True says the deletion was recorded, not that the user had been known.
    return true;
}

// --- received messages -------------------------------------------------------------------------

void TQnode::handleMessage(TQreceiveConn& connection, const std::shared_ptr<TQmessage>& message) {
    try {
        if (!message->defined(QStringLiteral("type"))) {
            refuse(connection, *message, QStringLiteral("no type!"));
            return;
        }
        const QString type = message->get(QStringLiteral("type")).toText();
        const QString from = message->get(QStringLiteral("from")).toText();
        // Checked before any type is handled, because "bye" uses the sender's name to find an
        // entry in the directory.
        if (from.isEmpty() || !isPlainName(from)) {
            TQNlogRefusedName(connection.label() + u' ' + kSource, from);
            refuse(connection, *message, QStringLiteral("bad sender name"));
            return;
        }
        dispatch(connection, *message, type, from);
    } catch (const std::exception& failure) {
        // The sender hears of it at once instead of waiting for its watchdog.
        TQNlog(3, connection.label() + u' ' + kHandleLocation,
               betaStuff::reportText(failure, kHandleLocation));
        connection.returnError(QStringLiteral("the message could not be handled"));
    }
}

void TQnode::dispatch(TQreceiveConn& connection, TQmessage& message, const QString& type,
                      const QString& from) {
    if (textEquals(type, QStringLiteral("ping"))) {
        connection.returnResult(helloPacket(*this).packet());
    } else if (textEquals(type, QStringLiteral("bye"))) {
        // The reply goes out before the work, here and for "delname", so the sender learns that
        // the message arrived and not what came of it.
        connection.returnOK();
        // Only the node itself says when the local user is gone.
        if (m_destinations && !textEquals(from, m_myname)) {
            m_destinations->setUnavailable(from);
        }
    } else if (textEquals(type, QStringLiteral("delname"))) {
        connection.returnOK();
        // The name and the date need no check here: doDeleteName refuses the own name and names
        // that are not plain, and limits the time.
        doDeleteName(message.get(QStringLiteral("name")).toText(),
                     message.get(QStringLiteral("date")).toNumber());
    } else {
        message.setMesssageTextEncoding();
        const auto receiver = receiverFor(type);
        if (!receiver) {
            refuse(connection, message, QStringLiteral("unknown message type"));
            return;
        }
        // The counter shows whether the receiver caused anything to be appended. If it moved, an
        // immediate reply would promise something that is not yet on disk.
        const quint64 notesBefore = m_commit->notes();
        const TQreceiverReply reply = receiver->TQreceiverClientReceiveMessage(
            message, type, false, connection.isEncrypted());
        // A refusal goes first even if the counter moved; it is answered at once and does not wait
        // for the commit.
        if (reply.refused()) {
            refuse(connection, message, reply.refusal);
        } else if (m_commit->notes() != notesBefore) {
            replyAfterCommit(connection, reply.result);
        } else {
            connection.returnResult(reply.result);
        }
    }
}

// The connection keeps its deadlines meanwhile; one ended before the commit gets nothing.
void TQnode::replyAfterCommit(TQreceiveConn& connection, const QString& result) {
    // Held weakly, so that waiting for the commit does not keep an ended connection alive. The
    // result is captured by value, since the caller's reply is gone by the time the callback runs.
    const std::weak_ptr<TQconn> held = connection.shared_from_this();
    m_commit->afterCommit([held, result](bool committed) {
        const auto waiting = std::static_pointer_cast<TQreceiveConn>(held.lock());
        if (!waiting) {
            return;
        }
        // The callback may run after handleMessage has returned, outside its try block, so
        // failures have to be caught here.
        try {
            if (committed) {
                waiting->returnResult(result);
                return;
            }
            TQNlog(3, waiting->label() + u' ' + kSource,
                   QStringLiteral("A received message could not be saved; the sender was told"));
            waiting->returnError(QStringLiteral("unable to store message"));
        } catch (const std::exception& failure) {
            TQNlog(3, waiting->label() + u' ' + kSource, betaStuff::reportText(failure, kSource));
        }
    });
}

void TQnode::refuse(TQreceiveConn& connection, TQmessage& message, const QString& error) {
    connection.returnError(error);
    // Nobody took the message, so nobody else would ever delete its bundle.
    message.deleteAttachments();
}

// --- encryption and subnet ---------------------------------------------------------------------

qsizetype TQnode::getCrypter(const QByteArray& buffer, std::shared_ptr<TQencryption>& crypter,
                             QString& error) {
    return TQencryptionHeader::getCrypter(*this, buffer, crypter, error);
}

// Asks the context for the network on each call, so nothing about it is stored in the node. With a
// 24-bit mask the first three bytes must agree with the machine's own. Without network information
// or a primary address the answer is false.
bool TQnode::isAddressInMySubnet(const QString& address) const {
    return reportFailures(QStringLiteral("TQnode:isAddressInMySubnet"), false, [&] {
        const auto information = m_context.machineNetwork();
        const auto own = information ? information->primaryAddress() : std::nullopt;
        return own && subnetStuff::sameSubnet(own->netmask, own->ip.toString(), address);
    });
}

} // namespace pax
