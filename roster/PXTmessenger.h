#pragma once

#include "core/Dictionary.h"
#include "messenger/TQmessengerServer.h"

#include <memory>
#include <optional>

namespace pax {

class TQdestination;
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

    // The 60-second push timer, running for the messenger's whole life.
    std::unique_ptr<nameListPushTimer> myNameListPushTimer;

protected:
    friend class TQmessenger;
    friend class nameListPushTimer;
    // timers makes the drivers of the messenger's timers, the push timer's included; empty: the
    // event loop's.
    PXTmessenger(const QString& dataFolder, TQnode& node, TQmessengerClient* client,
                 randomGetter& random, const timerDriverFactory& timers = {});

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

private:
    // Applies a "settingsByName" about the known user name; whether the directory changed.
    bool applyRosterUpdate(TQmessage& message, const QString& name);
    void takeNewerStatus(const QString& name, const TQdestination& entry,
                         const TQdestination& incoming, bool& changed);
    void takeListedDetails(const QString& name, TQdestination& entry, const TQdestination& incoming,
                           const QString& sender, bool& changed);
    void finishNotifications();

    rosterNotifier* m_notifier = nullptr;
};

} // namespace pax
