#pragma once

#include "core/Dictionary.h"
#include "messenger/TQmessengerServer.h"

#include <QHash>

#include <functional>
#include <memory>
#include <optional>

namespace pax {

class HVstatusList;
class TQdestination;
class fullUpdateCoalescer;
class nameListPushTimer;
class rosterNotifier;

// The roster's messenger: carries every user's roster data (rosterData.h) as "settingsByName"
// control mail and applies what arrives, and pushes the name list now and then. Made once through
// TQmessenger::create<PXTmessenger>(…); the node, the client and the random source must outlive it.
class PXTmessenger : public TQmessengerServer {
public:
    ~PXTmessenger() override;

    // The roster log line "name:" TAB "status" at level 0, with no source.
    virtual void addLogEntry(const QString& status, const QString& name);
    virtual void handleControlMailUpdateSettingByName(TQmessage& message);
    virtual void removeFromDoNotProxyLists(const QString& name);
    // Sends name's roster data to every available user but the local one: a short update, or
    // with the empty name the local user's full update. An unknown name sends nothing.
    virtual void sendControlMailUpdateSettingByName(const QString& name);
    virtual void setUpNewDest(TQdestination& entry, const QString& date, const QString& status,
                              const QString& notes, const QString& choices,
                              const QString& newUsersRule, const QString& doNotProxyList);
    virtual void doNotification(const QString& userName);
    virtual void setUpNewDest(TQdestination& entry, const TQdestination& incoming);
    virtual void pushNameList();

    // 300 s for "settingsByName", otherwise the server layer's delay.
    double getReturnAfterDelta(TQmessage& message) override;

    // Where the sounds and the attention request of received status changes go; null: nowhere.
    // It must outlive the messenger.
    void setNotifier(rosterNotifier* notifier) { m_notifier = notifier; }

    // --- scan ends, refreshes and pushes -----------------------------------------------------
    // After the server layer's step, a refresh for a newly seen user sends the local user's full
    // update to everybody available, gathered with others that come soon after; a refresh of the
    // whole directory sends nothing more.
    void destinationStatusRefresh(TQdestinationList& directory, const QString& name) override;
    // A client asks the servers it has seen for their lists to merge, or else one user it has
    // seen, drawn at random; a server asks the other servers and pushes its directory. Both then
    // send the local user's full update; amScanning is cleared last, whatever failed.
    void TQnetworkScannerFinished() override;

    // --- proxy lists, renames and settings sections -------------------------------------------
    // The server layer's rename; a status already held under the new name that is later than
    // the renamed user's stays (his news under the new name can come before the rename does).
    void handleNameChange(const QString& oldName, const QString& newName, double date) override;
    // The new name takes the old one's place at the end of each "p" list; the old name's
    // "notifyStatusChange" setting moves to the new name.
    void changeNameBasedSettings(const QString& oldName, const QString& newName) override;
    // Sends one section of the administration window ("Status Choices", "Networking",
    // "Preferences", "User List") as "settings" mail; any other text sends nothing. "netPass"
    // goes only from a node that encrypts.
    void sendSettings(const QString& section, bool addAllowed, bool addChosen,
                      const QStringList& recipients) override;
    // The engine's sets, then "PXTstatusChoices".
    void handleControlMailCreateSettingsHandlers(TQmessage& message, Dictionary& sets) override;
    // The engine's sets, then the status choices: replacing the list, or merged into it when
    // "PXTstatusChoices+" came too. A failure ends this handling only (level 3).
    void handleControlMailRunSettingsHandlers(TQmessage& message, Dictionary& sets) override;

    // The application's status choices, which "Status Choices" sends and received ones change;
    // null: none. Not owned; it must outlive the messenger.
    void setStatusList(HVstatusList* statusList) { m_statusList = statusList; }
    // Plays the send sound ("sendSound" at "sendSoundVolume") without blocking; empty: none.
    void setSendSound(std::function<void()> play) { m_sendSound = std::move(play); }

    // The 60-second push timer, running for the messenger's whole life.
    std::unique_ptr<nameListPushTimer> myNameListPushTimer;
    // Gathers the local user's full updates that newly seen users ask for.
    std::unique_ptr<fullUpdateCoalescer> myFullUpdates;

protected:
    friend class TQmessenger;
    friend class nameListPushTimer;
    // timers makes the drivers of the messenger's timers, the push timer's included; empty: the
    // event loop's. With rebuild the message store is first rebuilt from the messages in
    // rebuildFolder, as the server layer does.
    PXTmessenger(const QString& dataFolder, TQnode& node, TQmessengerClient* client,
                 randomGetter& random, const timerDriverFactory& timers = {}, bool rebuild = false,
                 const QString& rebuildFolder = QString(), windowRebuild* rebuildNotice = nullptr);

    // "settingsByName" and "delName" here, every other kind by the server layer; then the
    // sounds and the attention request that the handling asked for.
    QString handleControlMail(TQmessage& message, const QString& kind) override;
    // A list from a server gives a new user the server's availability and his roster data.
    void handleControlMailNameListSettingsNewDest(const QString& name, TQdestination& entry,
                                                  const TQdestination& incoming,
                                                  const QString& sender,
                                                  bool senderIsServer) override;
    // A newer status and note are taken from any list; availability, version, platform, flags
    // and the user's rules only from a fresher sighting, and never for the local user.
    void handleControlMailNameListSettingsUpdateDest(const QString& name, TQdestination& entry,
                                                     const TQdestination& incoming,
                                                     const QString& sender, bool senderIsServer,
                                                     bool& changed) override;

    // Sound name -> the highest volume asked for, while one control mail is handled.
    std::optional<Dictionary> playSounds;
    // Set while a control mail is handled when a notification asks for the user's attention.
    bool doIcon = false;

    // A listed user whose roster data is no text a peer may send (a NUL, too long, a date that is
    // not digits) is left out; a date too far ahead is brought back to a moment from now.
    QString listedEntryRefusal(TQdestination& incoming) override;
    // Also behind: a list with an older status of the user than this node holds.
    bool listedEntryIsBehind(const TQdestination& mine, const TQdestination& listed,
                             bool own) const override;

private:
    // The name a user renamed here goes by now; name itself when he was not renamed.
    QString currentName(const QString& name) const;
    // Why the roster fields of a "settingsByName" cannot be taken ("" when they can); date is
    // then the checked date.
    QString rosterUpdateRefusal(const TQmessage& message, QString& date) const;
    // Applies a "settingsByName" about the known user name with its checked date; whether the
    // directory changed.
    bool applyRosterUpdate(TQmessage& message, const QString& name, const QString& date);
    void takeNewerStatus(const QString& name, const TQdestination& entry,
                         const TQdestination& incoming, bool& changed);
    void takeListedDetails(const QString& name, TQdestination& entry, const TQdestination& incoming,
                           const QString& sender, bool& changed);
    void finishNotifications();
    // The recipients the update about name (full or short, with fields) still goes to once it
    // has replaced the one about him that waits for them; PXTmessengerPending.cpp.
    QStringList replaceWaitingUpdates(const QString& name, bool full, const Dictionary& fields,
                                      const QStringList& recipients);
    void noteWaitingUpdate(const QString& name, bool full, const QString& messageID);
    // Rewrites every "p" list that edit changes, then saves the directory once when any did.
    void editDoNotProxyLists(const std::function<bool(list&)>& edit);

    rosterNotifier* m_notifier = nullptr;
    HVstatusList* m_statusList = nullptr;
    std::function<void()> m_sendSound;
    // The last update about each user (folded name, a mark for a full one) -> its message id.
    QHash<QString, QString> m_waitingUpdates;
};

} // namespace pax
