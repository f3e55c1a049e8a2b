/*
 * Builds outgoing control mail and acts on the control mail that arrives. The senders start from
 * controlKeys, add their own keys and pass the result to sendControlMail, which gives each mail a
 * fresh ID. On receipt, handleMessageTypes picks out the type "ctrl" and handleControlMail chooses
 * the action by "VKctrlType". Senders and handler share no constants for the kinds and most keys,
 * so a spelling changed on one side must change on the other.
 */
#include "messenger/TQmessengerServer.h"

#include "core/CRLFstuff.h"
#include "core/TextCompare.h"
#include "core/hash.h"
#include "core/hashStuff.h"
#include "core/reportFailures.h"
#include "messenger/VKfHash.h"
#include "net/TQmessage.h"
#include "node/TQdestinationList.h"
#include "node/TQnode.h"
#include "storage/storedHash.h"

#include <stdexcept>

namespace pax {

namespace {

const QString kCtrl = QStringLiteral("ctrl");
const QString kRequestID = QStringLiteral("VKreqSettingsID");

// Both keys are needed on receipt: "VKtype" brings the mail to handleControlMail, and "VKctrlType"
// selects the branch there.
Dictionary controlKeys(const QString& kind) {
    Dictionary keys;
    keys.setValue(QStringLiteral("VKtype"), kCtrl);
    keys.setValue(QStringLiteral("VKctrlType"), kind);
    return keys;
}

} // namespace

QString TQmessengerServer::nextControlMailID() {
    // Two mails made within one tick, or a mail still waiting under the tick's number, would
    // otherwise share an id and the later would overwrite the earlier.
    qint64 id = std::max(clock().ticks(), m_lastControlID + 1);
    // An ID is taken if either store knows it. With ticks at 500 and the last ID 500, the search
    // starts at 501; if 501 still has an envelope, the result is 502.
    while (m_messages->defined(QString::number(id)) ||
           !m_envelopes->get(QString::number(id)).isNil()) {
        ++id;
    }
    // Nothing is reserved in the stores here, so this number alone keeps a second call apart from
    // a mail that has not been stored yet. It also keeps IDs rising if the tick count falls back.
    m_lastControlID = id;
    return QString::number(id);
}

// The keys are copied into a shared Dictionary, so the callers' local one may go out of scope
// while the sending goes on.
void TQmessengerServer::sendControlMail(const Dictionary& keys, const QStringList& recipients) {
    sendAsync(nextControlMailID(), QString(), recipients, nullptr, nullptr,
              std::make_shared<Dictionary>(keys), 0);
}

void TQmessengerServer::sendControlMailSettings(const Dictionary& settings,
                                                const QStringList& recipients,
                                                const QString& requestID, bool admin) {
    reportFailures(QStringLiteral("TQmessengerServer:sendControlMailSettings"), [&] {
        Dictionary keys =
            controlKeys(admin ? QStringLiteral("settingsAdmin") : QStringLiteral("settings"));
        keys.setValue(kRequestID, requestID);
        for (qsizetype i = 0; i < settings.count(); ++i) {
            const QString& set = settings.keyAt(i);
            // Only the key counts for a flag such as "VKnameList+"; whatever value the caller
            // stored with it is ignored.
            if (set.endsWith(u'+')) {
                keys.setValue(set, Variant(true));
                continue;
            }
            const Variant& value = settings.valueAt(i);
            // Encoding such a text again would escape it twice, and the receiver would not get the
            // set back.
            if (value.isText()) {
                keys.setValue(set, value); // serialized and escaped already
                continue;
            }
            const auto table = value.objectAs<hash>();
            if (!table) {
                // The throw comes before sendControlMail, so one bad set, a nil value included,
                // keeps the whole mail from going out rather than sending part of it.
                throw std::invalid_argument("settings set " + set.toStdString() + " is no hash");
            }
            keys.setValue(set, CRLFstuff::CRLFencoder(hashStuff::serializeHash(*table)));
        }
        sendControlMail(keys, recipients);
    });
}

void TQmessengerServer::sendControlMailReqSettings(const QString& sets,
                                                   const QStringList& recipients,
                                                   const QString& requestID) {
    reportFailures(QStringLiteral("TQmS.sendControlMailReqSettings"), [&] {
        Dictionary keys = controlKeys(QStringLiteral("reqSettings"));
        keys.setValue(QStringLiteral("VKreqSettings"), sets);
        // The receiver copies this ID into its answer, which lets the asking side tell which
        // request an incoming settings mail belongs to.
        keys.setValue(kRequestID, requestID);
        sendControlMail(keys, recipients);
    });
}

void TQmessengerServer::sendControlMailDeleteName(const QString& name,
                                                  const QStringList& recipients) {
    reportFailures(QStringLiteral("TQmessengerServer:sendControlMailDeleteName"), [&] {
        Dictionary keys = controlKeys(QStringLiteral("delName"));
        keys.setValue(QStringLiteral("name"), name);
        sendControlMail(keys, recipients);
    });
}

void TQmessengerServer::sendControlMailChangeName(const QString& oldName, const QString& newName,
                                                  const QStringList& recipients) {
    reportFailures(QStringLiteral("TQmessengerServer:sendControlMailChangeName"), [&] {
        Dictionary keys = controlKeys(QStringLiteral("chgName"));
        keys.setValue(QStringLiteral("name"), oldName);
        keys.setValue(QStringLiteral("nameNew"), newName);
        sendControlMail(keys, recipients);
    });
}

void TQmessengerServer::sendControlMailToAllDeleteName(const QStringList& names) {
    reportFailures(QStringLiteral("TQMessengerServer:sendControlMailToAllDeleteName"), [&] {
        for (const QString& name : names) {
            // The directory is fetched anew for each name, and a missing one ends the whole loop,
            // not just this round. With ann and bob in names, ann's mail still goes to bob and
            // bob's to ann, if both are listed.
            const TQdestinationList* directory = m_node.destinationList();
            if (!directory) {
                return;
            }
            sendControlMailDeleteName(name, directory->getAllNamesAsList(name).toTextList());
        }
    });
}

bool TQmessengerServer::handleMessageTypes(TQmessage& message, const QString& type,
                                           QString& result) {
    // On false, result is left untouched and the message is still the caller's to handle.
    if (!textEquals(type, kCtrl)) {
        return false;
    }
    result = handleControlMail(message, message.get(QStringLiteral("VKctrlType")).toText());
    return true;
}

QString TQmessengerServer::handleControlMail(TQmessage& message, const QString& kind) {
    const auto text = [&](const char* key) {
        return message.get(QString::fromLatin1(key)).toText();
    };
    const double date = message.get(QStringLiteral("date")).toNumber();
    if (textEquals(kind, QStringLiteral("chgName"))) {
        // Both names must pass, as usableNames drops each bad one: a rename from "ann" to "a:b"
        // leaves one name and is ignored.
        if (usableNames({text("name"), text("nameNew")}, QStringLiteral("a rename")).size() == 2) {
            handleNameChange(text("name"), text("nameNew"), date);
        }
    } else if (textEquals(kind, QStringLiteral("delName"))) {
        if (!usableNames({text("name")}, QStringLiteral("a deletion")).isEmpty()) {
            m_node.doDeleteName(text("name"), date);
        }
    } else if (textEquals(kind, QStringLiteral("reqSettings"))) {
        Dictionary answer;
        handleControlMailSettingsRequest(text("VKreqSettings"), answer);
        // An empty answer sends nothing, so a request for sets this node does not give out gets no
        // reply. Otherwise the reply goes to the sender alone as kind "settings", which is no
        // request itself, so the exchange ends there.
        if (answer.count() > 0) {
            sendControlMailSettings(answer, {text("orig")}, text("VKreqSettingsID"), false);
        }
    } else if (textEquals(kind, QStringLiteral("settings")) ||
               textEquals(kind, QStringLiteral("settingsAdmin"))) {
        Dictionary sets;
        // Decoding must come first: it fills sets, which the next call applies.
        handleControlMailCreateSettingsHandlers(message, sets);
        handleControlMailRunSettingsHandlers(message, sets);
    }
    // An unknown kind ends here too, with the same empty result as a handled one.
    return QString();
}

QString TQmessengerServer::createEnvelopeSubject(TQmessage& message) {
    if (textEquals(message.get(QStringLiteral("VKtype")).toText(), kCtrl)) {
        return QStringLiteral("< control message >");
    }
    return TQmessenger::createEnvelopeSubject(message);
}

void TQmessengerServer::handleControlMailUpdateStatus(TQmessage&) {}

} // namespace pax
