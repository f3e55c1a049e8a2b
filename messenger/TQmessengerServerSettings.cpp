/*
 * Answers requests for settings sets and applies the sets that arrive in control mail. A request
 * is matched by set name, and of the sets handled here only the name list goes into the answer.
 * Incoming sets take two steps that share the Dictionary sets: the create step decodes each set
 * the message carries, and the run step strips the keys a peer may not choose and hands on the
 * rest. The create step has to run first, since the run step passes over a set it does not find
 * there.
 */
#include "messenger/TQmessengerServer.h"

#include "core/CRLFstuff.h"
#include "core/TextCompare.h"
#include "core/aHash.h"
#include "core/hashStuff.h"
#include "core/reportFailures.h"
#include "core/stringUtilities.h"
#include "net/TQmessage.h"
#include "net/TQstuff.h"
#include "storage/preferences.h"

namespace pax {

namespace {

const QString kSource = QStringLiteral("TQmessengerServer");
// The set names serve as message keys, as keys of the decoded sets and as the text looked for in a
// request, so one spelling has to fit all three.
const QString kMainSet = QStringLiteral("VKprefs");
const QString kNetSet = QStringLiteral("VKnet");
// This node's own routing, port and server role: never another node's to choose.
const QStringList kLocalNetKeys = {QStringLiteral("routing"), QStringLiteral("listenPort"),
                                   QStringLiteral("server")};
// Where this user's Help menu leads: never another node's to choose.
const QStringList kLocalMainKeys = {QStringLiteral("webSite")};
// Whoever could set these could cut the node off its group or read its traffic, so only a peer
// that already holds the local pass phrase may change them.
const QStringList kSecretNetKeys = {QStringLiteral("netPass"), QStringLiteral("useEncryption")};

// A substring search: a request that reads "VKprefs VKnet" names both sets.
bool names(const QString& request, const QString& set) {
    return textIndexOf(request, set) >= 0;
}

// Null for a set the create step did not put in, so callers test the result before use.
std::shared_ptr<aHash> decodedSet(const Dictionary& sets, const QString& name) {
    return sets.value(name).objectAs<aHash>();
}

void logApplying(const QString& setName, const QString& author) {
    TQNlog(3, kSource,
           QStringLiteral("Applying the settings set \"%1\" from %2")
               .arg(setName, stringUtilities::escapeForLog(author)));
}

// Each pair is set with notification, so the program reacts as to a local change.
void applySet(preferences* store, const QString& setName, const hash& set, const QString& author) {
    // Without a store the set is dropped, and no log line claims that it was applied.
    if (store) {
        logApplying(setName, author);
        store->applyChanges(set);
    }
}

void dropSecretNetSettings(hash& set, const QString& author) {
    QStringList dropped;
    for (const QString& key : kSecretNetKeys) {
        // Only keys the set really holds are collected, so a set without secrets logs nothing and
        // one with just netPass names just that key.
        if (set.defined(key)) {
            set.deleteKey(key);
            dropped.append(u'"' + key + u'"');
        }
    }
    if (!dropped.isEmpty()) {
        TQNlog(3, kSource,
               QStringLiteral("Ignored %1 of the settings set \"%2\" from %3: it did not come "
                              "encrypted with the local pass phrase")
                   .arg(dropped.join(QStringLiteral(", ")), kNetSet,
                        stringUtilities::escapeForLog(author)));
    }
}

} // namespace

// The main and network settings are never handed out: nothing of this system asks for them, and
// the answer would give the pass phrase to whoever names himself in "orig".
void TQmessengerServer::handleControlMailSettingsRequest(const QString& request,
                                                         Dictionary& answer) {
    reportFailures(QStringLiteral("TQmessengerServer:handleControlMailSettingsRequest"), [&] {
        if (names(request, kNameListSet)) {
            const bool merging = names(request, kMergeNameList);
            // A nil list leaves the answer untouched; the merge mark goes in only together with a
            // list.
            if (const Variant nameList = nameListToSend(merging); !nameList.isNil()) {
                answer.setValue(kNameListSet, nameList);
                if (merging) {
                    answer.setValue(kMergeNameList, Variant(true));
                }
            }
        }
        // This loop only logs. A request that names both sets gives two lines and adds nothing to
        // the answer.
        for (const QString& set : {kMainSet, kNetSet}) {
            if (names(request, set)) {
                TQNlog(3, kSource,
                       QStringLiteral("A request for the settings set \"%1\" is not answered")
                           .arg(set));
            }
        }
    });
}

void TQmessengerServer::handleControlMailCreateSettingsHandlers(TQmessage& message,
                                                                Dictionary& sets) {
    reportFailures(QStringLiteral("TQmessengerServer:handleControlMailCreateSettingsHandlers"),
                   [&] {
                       // The run step looks up these same three names; a set added here needs its
                       // own branch there.
                       makeSettingsHandlerHashes(sets, message, {kMainSet, kNetSet, kNameListSet});
                   });
}

void TQmessengerServer::makeSettingsHandlerHashes(Dictionary& sets, TQmessage& message,
                                                  const QStringList& names) {
    reportFailures(QStringLiteral("TQmessengerServer:makeSettingsHandlerHashes"), [&] {
        for (const QString& name : names) {
            // An absent set must get no entry: an empty one would still be logged and applied by
            // the run step.
            if (!message.defined(name)) {
                continue;
            }
            auto decoded = std::make_shared<aHash>();
            // The line-break decoding comes first, because unserializeHash reads the decoded text.
            hashStuff::unserializeHash(*decoded,
                                       CRLFstuff::CRLFdecoder(message.get(name).toText()));
            sets.setValue(name, Variant(decoded));
        }
    });
}

void TQmessengerServer::handleControlMailRunSettingsHandlers(TQmessage& message, Dictionary& sets) {
    // One guard spans all three sets, so a failure in an earlier one leaves the later ones
    // unapplied.
    reportFailures(QStringLiteral("TQmessengerServer:handleControlMailRunSettingsHandlers"), [&] {
        // The author is used for log lines only; which keys are accepted does not depend on this
        // name.
        const QString author = message.get(QStringLiteral("orig")).toText();
        if (const auto set = decodedSet(sets, kMainSet)) {
            for (const QString& key : kLocalMainKeys) {
                set->deleteKey(key);
            }
            applySet(m_mainSettings, kMainSet, *set, author);
        }
        if (const auto set = decodedSet(sets, kNetSet)) {
            // These go even when the message came encrypted, and before applySet, which would act
            // on them at once. From a set with listenPort, netPass and a third key, an unencrypted
            // message changes only the third, an encrypted one netPass as well.
            for (const QString& key : kLocalNetKeys) {
                set->deleteKey(key);
            }
            if (!receivedEncrypted()) {
                dropSecretNetSettings(*set, author);
            }
            applySet(m_networkSettings, kNetSet, *set, author);
        }
        // The name list has no preferences store: its own handler takes it, so the log line is
        // written here instead of by applySet.
        if (const auto set = decodedSet(sets, kNameListSet)) {
            logApplying(kNameListSet, author);
            handleControlMailNameListSettings(message, *set);
        }
    });
}

void TQmessengerServer::sendSettings(const QString&, bool, bool, const QStringList&) {}

} // namespace pax
