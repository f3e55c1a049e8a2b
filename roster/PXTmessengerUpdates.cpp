/*
 * Takes roster data that peers send, as an update about one user or as entries of a name list, and
 * decides how much of it enters the directory. An update about one user is refused as a whole if a
 * field fails its check. After that, dates decide whether status and notes are newer, while rules
 * come from the user himself or with a fresher sighting. An entry without a data map gets its
 * first data through setUpNewDest. Notifications are collected in doIcon and playSounds, which
 * handleControlMail resets before it dispatches a mail and hands to the notifier afterwards.
 */
#include "roster/PXTmessenger.h"

#include "core/TextCompare.h"
#include "core/list.h"
#include "core/listUtilities.h"
#include "core/reportFailures.h"
#include "core/stringUtilities.h"
#include "net/TQmessage.h"
#include "net/TQstuff.h"
#include "node/TQdestination.h"
#include "node/TQdestinationList.h"
#include "node/TQnode.h"
#include "roster/fullUpdateCoalescer.h"
#include "roster/rosterData.h"
#include "roster/rosterNotifier.h"
#include "settings/notifyParams.h"
#include "storage/preferences.h"

#include <QScopeGuard>

namespace pax {

namespace {

const QString kSeparator = QStringLiteral(";");
// Compared exactly: any other value, an empty one included, adds nobody to a "do not proxy" list.
const QString kNoProxyForNewUsers = QStringLiteral("0");

// Flattens the value to text, so a caller that must tell a missing field from an empty one has to
// ask defined(), as the loop over the rules in applyRosterUpdate does.
QString field(const TQmessage& message, const char* key) {
    return message.get(QString::fromLatin1(key)).toText();
}

// The user's rules: copied from a list only together with a fresher sighting.
const QString* const kRuleKeys[] = {&rosterKeys::choices, &rosterKeys::noProxy,
                                    &rosterKeys::newUsers};

// The roster fields of a "settingsByName" with the roster keys whose bounds they keep.
const std::pair<const char*, const QString*> kUpdateFields[] = {
    {"PXTstatus", &rosterKeys::status},          {"PXTnotes", &rosterKeys::notes},
    {"PXTstatusNotesDate", &rosterKeys::date},   {"PXTstatusChoices", &rosterKeys::choices},
    {"PXTDoNotProxyList", &rosterKeys::noProxy}, {"PXTnewUsersNoProxy", &rosterKeys::newUsers}};

// The roster keys a name list carries for a user, each checked before anything is taken.
const QString* const kListedKeys[] = {&rosterKeys::status, &rosterKeys::notes, &rosterKeys::choices,
                                      &rosterKeys::noProxy, &rosterKeys::newUsers};

} // namespace

// Every roster field is absent or a text within its bound, without NUL, and the date is digits
// (taken as at most a moment ahead of now): otherwise nothing of the mail is taken. date is the
// checked date.
QString PXTmessenger::rosterUpdateRefusal(const TQmessage& message, QString& date) const {
    for (const auto& [mailField, key] : kUpdateFields) {
        const Variant value = message.get(QString::fromLatin1(mailField));
        // The type is checked before toText() is used, since the conversion would hide that a peer
        // sent something other than text.
        if (!value.isNil() && !value.isText()) {
            return QString::fromLatin1(mailField) + QStringLiteral(" is not a text");
        }
        if (const QString refusal = rosterValueRefusal(*key, value.toText()); !refusal.isEmpty()) {
            return QString::fromLatin1(mailField) + QStringLiteral(" holds ") + refusal;
        }
    }
    const std::optional<QString> checked =
        checkedRosterDate(field(message, "PXTstatusNotesDate"), clock().utcSeconds());
    if (!checked) {
        return QStringLiteral("PXTstatusNotesDate is not decimal digits");
    }
    // Written only when all checks have passed; after a refusal the caller's date is as it was.
    date = *checked;
    return QString();
}

// Returns an empty text if the entry may be taken, otherwise the reason against it. It can also
// modify incoming, by replacing its date with the checked one, so later comparisons work with the
// checked value.
QString PXTmessenger::listedEntryRefusal(TQdestination& incoming) {
    for (const QString* key : kListedKeys) {
        if (const QString refusal = rosterValueRefusal(*key, incoming.getData(*key));
            !refusal.isEmpty()) {
            return *key + QStringLiteral(" holds ") + refusal;
        }
    }
    if (!incoming.hasDataMap()) {
        return QString();
    }
    const std::optional<QString> date =
        checkedRosterDate(incoming.getData(rosterKeys::date), clock().utcSeconds());
    if (!date) {
        return rosterKeys::date + QStringLiteral(" is not decimal digits");
    }
    // Only a date that was sent is replaced; an entry that came without one does not gain the key.
    if (incoming.data()->hasKey(rosterKeys::date)) {
        incoming.setData(rosterKeys::date, *date);
    }
    return QString();
}

// Adds the roster date to the base class's test: a listed entry also counts as behind if the local
// status is later, say 200 here against 100 in the list.
bool PXTmessenger::listedEntryIsBehind(const TQdestination& mine, const TQdestination& listed,
                                       bool own) const {
    return TQmessengerServer::listedEntryIsBehind(mine, listed, own) ||
           isLaterRosterDate(mine.getData(rosterKeys::date), listed.getData(rosterKeys::date));
}

QString PXTmessenger::handleControlMail(TQmessage& message, const QString& kind) {
    return reportFailures(QStringLiteral("PXTmessenger:handleControlMail"), QString(), [&] {
        // Both collectors start empty for each mail, so nothing noted for an earlier one is shown
        // or played again. This has to come before the dispatch, as the handlers reach
        // doNotification.
        doIcon = false;
        playSounds.emplace();
        // The sounds exist only while one control mail is handled, also when its handling fails.
        auto dropSounds = qScopeGuard([this] { playSounds.reset(); });
        QString result;
        if (textEquals(kind, QStringLiteral("settingsByName"))) {
            handleControlMailUpdateSettingByName(message);
        } else if (textEquals(kind, QStringLiteral("delName"))) {
            const QString name = field(message, "name");
            // The name is checked first, so an unusable one never reaches doDeleteName. The lists
            // are touched only if the deletion was carried out.
            if (!usableNames({name}, QStringLiteral("a deletion")).isEmpty() &&
                m_node.doDeleteName(name, message.get(QStringLiteral("date")).toNumber())) {
                removeFromDoNotProxyLists(name);
            }
        } else {
            result = TQmessengerServer::handleControlMail(message, kind);
        }
        finishNotifications();
        return result;
    });
}

// Turns what the handlers collected into at most one call for attention and one playing of each
// named sound. playSounds must hold a value here, which is why handleControlMail calls this before
// its scope guard drops the sounds.
void PXTmessenger::finishNotifications() {
    if (!m_notifier) {
        return;
    }
    if (doIcon && !m_notifier->attentionPending() && m_notifier->inBackground()) {
        m_notifier->requestAttention();
    }
    for (qsizetype i = 0; i < playSounds->count(); ++i) {
        const qint32 volume = playSounds->valueAt(i).toInteger();
        // doNotification also stores a sound whose volume is 0, so silent choices are filtered out
        // here.
        if (volume > 0) {
            m_notifier->playNamedSound(playSounds->keyAt(i), volume);
        }
    }
}

void PXTmessenger::handleControlMailUpdateSettingByName(TQmessage& message) {
    reportFailures(QStringLiteral("PXTmessenger:handleControlMailUpdateSettingByName"), [&] {
        // Mail written before a rename reached its author is about the renamed user.
        const QString name = currentName(field(message, "PXTname"));
        // Stays false after a refusal or an unusable name; the cleanup below still runs and is
        // told that nothing changed.
        bool changed = false;
        QString date;
        const QString refusal = rosterUpdateRefusal(message, date);
        if (!refusal.isEmpty()) {
            TQNlog(3, QStringLiteral("PXTmessenger"),
                   QStringLiteral("Refused a roster update for ") +
                       stringUtilities::escapeForLog(name) + QStringLiteral(" from ") +
                       stringUtilities::escapeForLog(field(message, "from")) +
                       QStringLiteral(": ") + refusal);
        } else if (!usableNames({name}, QStringLiteral("a roster update")).isEmpty()) {
            changed = applyRosterUpdate(message, name, date);
        }
        // Only the named user's data changes here (the own "p" list aside, which no observer
        // shows), so only his row is brought up to date.
        handleControlMailNameListSettingsCleanup(changed, field(message, "from"), false, false,
                                                 name);
    });
}

// Maps a name through the directory's record of renames and returns it unchanged if there is none.
// Since the user, the sender and the origin all pass through here, they can be compared with each
// other: if Ann became Anna, mail about Ann that is from Ann still counts as her own.
QString PXTmessenger::currentName(const QString& name) const {
    const TQdestinationList* directory = m_node.destinationList();
    const QString renamed = directory ? directory->renamedTo(name) : QString();
    return renamed.isEmpty() ? name : renamed;
}

// Applies an update that has passed its checks and returns whether the user's row needs
// refreshing. Status and notes depend on the date and the author, the rules on the sender alone,
// so a mail can change one group without the other.
bool PXTmessenger::applyRosterUpdate(TQmessage& message, const QString& name, const QString& date) {
    TQdestinationList* directory = m_node.destinationList();
    const auto entry = directory ? directory->destination(name) : nullptr;
    if (!entry) {
        TQNlog(3, QStringLiteral("PXTmessenger"),
               QStringLiteral("Ignored a status update for the unknown user \"%1\"")
                   .arg(stringUtilities::escapeForLog(name)));
        return false;
    }
    const QString sender = currentName(field(message, "from"));
    const QString orig = currentName(field(message, "orig"));
    // The author is the one the news comes from, even if another node passed it on: with orig Bob
    // and from Dee it is Bob whom the list is checked for. Without an orig the sender is the
    // author.
    const QString author = orig.isEmpty() ? sender : orig;
    const QString status = field(message, "PXTstatus");
    // The local user's rules are his own, so his entry never takes first data from a peer.
    if (!entry->hasDataMap() && !textEquals(name, m_node.myname())) {
        setUpNewDest(*entry, date, status, field(message, "PXTnotes"),
                     field(message, "PXTstatusChoices"), field(message, "PXTnewUsersNoProxy"),
                     field(message, "PXTDoNotProxyList"));
        return true;
    }
    bool changed = false;
    const list noProxy = listUtilities::splitList(entry->getData(rosterKeys::noProxy), kSeparator);
    // The news must be later than what is held, and a user's "do not proxy" list names those who
    // may not report on him. If Ann's list is "Bob;Cy", an update about her by Bob is dropped and
    // one by Dee is taken, while Ann's own passes whatever the list says.
    if (isLaterRosterDate(date, entry->getData(rosterKeys::date)) &&
        (textEquals(author, name) || !listUtilities::inStringList(author, noProxy))) {
        // Must come before the write below, which would make the old and new status equal. A later
        // mail with the same status still updates date and notes but notifies nobody.
        if (!textEquals(entry->getData(rosterKeys::status), status)) {
            doNotification(name);
        }
        directory->changeDataNoRefreshSave(name, rosterKeys::status, status, date);
        directory->changeDataNoRefreshSave(name, rosterKeys::notes, field(message, "PXTnotes"),
                                           date);
        changed = true;
        addLogEntry(status, name);
    }
    // Only the user himself, handing the mail over in person, sets his rules.
    if (textEquals(name, sender)) {
        const std::pair<const QString*, const char*> rules[] = {
            {&rosterKeys::choices, "PXTstatusChoices"},
            {&rosterKeys::noProxy, "PXTDoNotProxyList"},
            {&rosterKeys::newUsers, "PXTnewUsersNoProxy"}};
        for (const auto& [key, mailField] : rules) {
            // A rule missing from the mail keeps its held value; reading it without this check
            // would blank it.
            if (message.defined(QString::fromLatin1(mailField))) {
                directory->changeDataNoRefreshSave(name, *key, field(message, mailField),
                                                   QString());
            }
        }
        // Set even if no rule differed, so mail from the user himself leads to a refresh of his
        // row.
        changed = true;
    }
    return changed;
}

// Notes what the local user chose for this person's status changes; nothing is shown or played
// until finishNotifications runs.
void PXTmessenger::doNotification(const QString& userName) {
    reportFailures(QStringLiteral("PXTmessenger:doNotification"), [&] {
        const preferences* settings = mainSettings();
        const auto choice = settings
                                ? settings->get(QStringLiteral("notifyStatusChange") + userName)
                                      .objectAs<notifyParams>()
                                : nullptr;
        if (!choice) {
            return;
        }
        // Sounds are collected only while a control mail is being handled; at other times
        // playSounds is empty and the sound is skipped.
        if (choice->soundActive && playSounds) {
            const Variant held = playSounds->value(choice->sound);
            // Keeps the loudest volume for each sound: if two users share one sound at 40 and 70,
            // it is played once at 70, in whichever order they came.
            if (held.isNil() || held.toInteger() < choice->volume) {
                playSounds->setValue(choice->sound, choice->volume);
            }
        }
        if (choice->icon) {
            doIcon = true;
        }
    });
}

// Stores the first data of a user and applies the new-user rules of both sides. If his rule is
// "0", the local user goes on his "do not proxy" list; if the local rule is "0", he goes on the
// local one. With his rule "0", a list "Ann" and the local name Me, "Ann;Me" is stored for him.
void PXTmessenger::setUpNewDest(TQdestination& entry, const QString& date, const QString& status,
                                const QString& notes, const QString& choices,
                                const QString& newUsersRule, const QString& doNotProxyList) {
    reportFailures(QStringLiteral("PXTmessenger:setUpNewDest"), [&] {
        TQdestinationList* directory = m_node.destinationList();
        if (!directory) {
            return;
        }
        const QString name = entry.name;
        const QString me = m_node.myname();
        directory->changeDataNoRefreshSave(name, rosterKeys::status, status, date);
        directory->changeDataNoRefreshSave(name, rosterKeys::notes, notes, QString());
        directory->changeDataNoRefreshSave(name, rosterKeys::choices, choices, QString());
        directory->changeDataNoRefreshSave(name, rosterKeys::newUsers, newUsersRule, QString());
        addLogEntry(status, name);

        QString noProxy = doNotProxyList;
        if (newUsersRule == kNoProxyForNewUsers) {
            list names = listUtilities::splitList(noProxy, kSeparator);
            // The local name may already be in the list that was sent, and it must not be entered
            // twice.
            if (listUtilities::findInStringList(me, names) < 0) {
                names.append(me);
            }
            noProxy = listUtilities::joinList(names, kSeparator);
        }
        directory->changeDataNoRefreshSave(name, rosterKeys::noProxy, noProxy, QString());

        // Without an own entry there is no local rule to apply: it counts as not "0".
        const auto own = directory->destination(me);
        if (!own || own->getData(rosterKeys::newUsers) != kNoProxyForNewUsers) {
            return;
        }
        // The local list is read only now, after the new user's own data is stored. If he is
        // already on it, nothing is written and no full update is requested.
        list mine = listUtilities::splitList(own->getData(rosterKeys::noProxy), kSeparator);
        if (listUtilities::inStringList(name, mine)) {
            return;
        }
        mine.append(name);
        directory->changeDataNoRefreshSave(me, rosterKeys::noProxy,
                                           listUtilities::joinList(mine, kSeparator), QString());
        // The local user's own rules have just changed, so the others need a fresh copy of them.
        myFullUpdates->request();
    });
}

// Unpacks a listed entry for the version above. The last two arguments are the rule for new users
// and then the list; both are texts, so swapping them would compile without complaint.
void PXTmessenger::setUpNewDest(TQdestination& entry, const TQdestination& incoming) {
    setUpNewDest(entry, incoming.getData(rosterKeys::date), incoming.getData(rosterKeys::status),
                 incoming.getData(rosterKeys::notes), incoming.getData(rosterKeys::choices),
                 incoming.getData(rosterKeys::newUsers), incoming.getData(rosterKeys::noProxy));
}

void PXTmessenger::handleControlMailNameListSettingsNewDest(const QString& name,
                                                            TQdestination& entry,
                                                            const TQdestination& incoming,
                                                            const QString& sender,
                                                            bool senderIsServer) {
    reportFailures(QStringLiteral("PXTmessenger:handleControlMailNameListSettingsNewDest"), [&] {
        // Users not yet known are taken only from a server's list; a list from any other node adds
        // nobody here.
        if (!senderIsServer) {
            return;
        }
        TQmessengerServer::handleControlMailNameListSettingsNewDest(name, entry, incoming, sender,
                                                                    senderIsServer);
        // The local user's own entry gets what the base class gives it, but not his status or
        // rules from a peer's list.
        if (!textEquals(name, m_node.myname())) {
            setUpNewDest(entry, incoming);
        }
    });
}

// Merges a listed user into an entry that already exists. Status and notes go by the roster date,
// the remaining details by how fresh the sighting is, so a list can be ahead in one and behind in
// the other.
void PXTmessenger::handleControlMailNameListSettingsUpdateDest(const QString& name,
                                                               TQdestination& entry,
                                                               const TQdestination& incoming,
                                                               const QString& sender,
                                                               bool senderIsServer, bool& changed) {
    reportFailures(QStringLiteral("PXTmessenger:handleControlMailNameListSettingsUpdateDest"), [&] {
        const bool own = textEquals(name, m_node.myname());
        if (!entry.hasDataMap() && !own) {
            setUpNewDest(entry, incoming);
            changed = true;
            return;
        }
        takeNewerStatus(name, entry, incoming, changed);
        // The local user may take back a later status of his own from a list, but his rules and
        // node details are not a peer's to set.
        if (own) {
            return;
        }
        if (isFresherSighting(entry, incoming, senderIsServer)) {
            takeListedDetails(name, entry, incoming, sender, changed);
        }
    });
}

// Takes status and notes together if the listed date is later than the held one; an equal date
// changes nothing. Unlike applyRosterUpdate, it notifies without comparing the old and new status.
void PXTmessenger::takeNewerStatus(const QString& name, const TQdestination& entry,
                                   const TQdestination& incoming, bool& changed) {
    const QString date = incoming.getData(rosterKeys::date);
    if (!isLaterRosterDate(date, entry.getData(rosterKeys::date))) {
        return;
    }
    TQdestinationList* directory = m_node.destinationList();
    const QString status = incoming.getData(rosterKeys::status);
    directory->changeDataNoRefreshSave(name, rosterKeys::status, status, date);
    directory->changeDataNoRefreshSave(name, rosterKeys::notes, incoming.getData(rosterKeys::notes),
                                       QString());
    doNotification(name);
    addLogEntry(status, name);
    changed = true;
}

// Copies availability, node details and rules from a sighting the caller has already found to be
// fresher; it does not test that itself. changed is only ever set to true, so a change noted by
// takeNewerStatus is kept.
void PXTmessenger::takeListedDetails(const QString& name, TQdestination& entry,
                                     const TQdestination& incoming, const QString& sender,
                                     bool& changed) {
    if (takeListedAvailability(name, entry, incoming, sender)) {
        changed = true;
    }
    // These three are plain members of the entry and are assigned directly, while the rules below
    // live in its data map and are written through the directory.
    for (QString TQdestination::*member :
         {&TQdestination::version, &TQdestination::platform, &TQdestination::flags}) {
        if (!textEquals(entry.*member, incoming.*member)) {
            entry.*member = incoming.*member;
            changed = true;
        }
    }
    TQdestinationList* directory = m_node.destinationList();
    for (const QString* key : kRuleKeys) {
        const QString value = incoming.getData(*key);
        // Equal values are skipped, so a list that brings nothing new does not report a change.
        if (!textEquals(entry.getData(*key), value)) {
            directory->changeDataNoRefreshSave(name, *key, value, QString());
            changed = true;
        }
    }
}

} // namespace pax
