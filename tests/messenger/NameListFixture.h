/*
 * Builds name lists as peers would mail them and hands them straight to a relaying messenger on
 * the test node. A list goes from Listed values to destination records, into a table, into the
 * encoded text of a "settings" mail, and then into the server's receive call. The server does the
 * real directory work but only notes the steps that would follow it. Tests then look at the
 * directory, the observer's events, the noted steps and the number of directory writes since the
 * receipt began.
 */
#pragma once

#include "core/CRLFstuff.h"
#include "core/aHash.h"
#include "core/hashStuff.h"
#include "messenger/TQmessengerServer.h"
#include "tests/messenger/MessengerFixture.h"
#include "tests/net/SocketFakes.h"
#include "tests/node/RecordingStatusClient.h"

namespace pax::testing {

// A relaying messenger that records what the closing step of a name list asks for instead of
// pushing, requeuing or scanning.
class NameListServer : public TQmessengerServer {
public:
    using TQmessengerServer::handleControlMailSettingsRequest;

    // A call with true and "Ann" is noted as "1 Ann"; with an empty name the line keeps its
    // trailing space, "1 ".
    void sendEntireNameList(bool leaveOutServers, const QString& nameLeftOut) override {
        pushes.append(QStringLiteral("%1 %2").arg(leaveOutServers).arg(nameLeftOut));
    }
    void reQueueMessages() override { ++requeues; }
    void scanNetwork() override { ++scans; }
    void handleControlMailNameListSettings(TQmessage& message, aHash& nameList) override {
        // The note is made before the base class does the work, so it stands ahead of whatever
        // that work adds to the same journal.
        if (journal) {
            journal->append(QStringLiteral("directory:VKnameList"));
        }
        TQmessengerServer::handleControlMailNameListSettings(message, nameList);
    }

    QStringList pushes; // "leaveOutServers nameLeftOut"
    int requeues = 0;
    int scans = 0;
    // Not owned, and null means nothing is noted; the list pointed to must outlive its use here.
    QStringList* journal = nullptr;

protected:
    // TQmessenger::create makes the object, so it is given access to what is not public here.
    friend class TQmessenger;
    using TQmessengerServer::TQmessengerServer;
};

// One user as a name list describes him; times are seconds after the fixture's now.
struct Listed {
    QString name;
    bool available = true;
    // As 0 stands for never, a sighting at exactly now cannot be described; use a small offset
    // instead.
    double seenByMe = 0; // 0: never, else now + this
    QString flags = {};
    QString version = QStringLiteral("2.0.1");
    QString status = {}; // "+t", none when empty
};

// Oli's node (Ben and Cal seen at 127.0.0.2 and .3) with a NameListServer, a recording observer
// of the directory, and name-list mails from peers.
class NameListFixture : public MessengerFixture {
protected:
    NameListFixture() {
        server = TQmessenger::create<NameListServer>(dataFolder(), *node, &client, random);
        // Both pointers share one object, so the base fixture's helpers, which go through
        // messenger, act on this server.
        messenger = server;
        directory().registerDestinationStatusClient(&observer);
    }
    // Runs before the members and the base fixture are torn down, so the directory still exists
    // and lets go of observer before observer is destroyed.
    ~NameListFixture() override { directory().unregisterDestinationStatusClient(&observer); }

    static std::shared_ptr<TQdestination> record(const Listed& user, double now) {
        auto made = std::make_shared<TQdestination>(user.name, QString(), user.version, user.flags,
                                                    now + 100);
        made->TCPIPdest().setAvailable(user.available);
        made->TCPIPdest().setIpAddr(QStringLiteral("127.0.0.9"));
        // With now at 1000, -50 gives 950 and 0 stays 0.
        made->lastTimeSeenByMe = user.seenByMe == 0 ? 0 : now + user.seenByMe;
        if (!user.status.isEmpty()) {
            made->setData(QStringLiteral("+t"), user.status);
        }
        return made;
    }
    std::shared_ptr<aHash> nameList(const std::vector<Listed>& users) const {
        auto list = std::make_shared<aHash>();
        for (const Listed& user : users) {
            list->set(user.name, record(user, double(now())));
        }
        return list;
    }
    // A "settings" mail written by author, as it arrives, with the sets given.
    std::shared_ptr<TQmessage> settingsMail(const QString& author,
                                            const QList<std::pair<QString, Variant>>& sets) {
        auto message = fromBen(QStringLiteral("msg"));
        message->set(QStringLiteral("id"), QStringLiteral("m%1").arg(++m_mails));
        message->set(QStringLiteral("VKtype"), QStringLiteral("ctrl"));
        message->set(QStringLiteral("VKctrlType"), QStringLiteral("settings"));
        for (const auto& [set, value] : sets) {
            // A value that holds a table is sent as encoded text, as a mail carries it; other
            // values, such as the true of "VKnameList+", go in unchanged.
            const auto table = value.objectAs<hash>();
            message->set(set,
                         table ? Variant(CRLFstuff::CRLFencoder(hashStuff::serializeHash(*table)))
                               : value);
        }
        message->set(QStringLiteral("orig"), author);
        return message;
    }
    std::shared_ptr<TQmessage> listMail(const QString& author, const std::vector<Listed>& users,
                                        bool merge) {
        QList<std::pair<QString, Variant>> sets{{QStringLiteral("VKnameList"), nameList(users)}};
        if (merge) {
            sets.append({QStringLiteral("VKnameList+"), Variant(true)});
        }
        return settingsMail(author, sets);
    }
    // The directory's writes since the last receipt began.
    int savesSinceReceipt() const { return writer->writes - m_writesBefore; }
    QString receiveHere(TQmessage& message, bool encrypted = false) {
        // Taken before the message is handled, so savesSinceReceipt() leaves out the writes made
        // while the test was being set up.
        m_writesBefore = writer->writes;
        return acceptedResult(server->TQreceiverClientReceiveMessage(message, QStringLiteral("msg"),
                                                                     false, encrypted));
    }
    void receiveList(const QString& author, const std::vector<Listed>& users, bool merge) {
        receiveHere(*listMail(author, users, merge));
    }
    QStringList names() {
        QStringList all;
        directory().keysAsStringList(all);
        return all;
    }
    void makeServer(const QString& name) { entry(name)->flags = QStringLiteral("s"); }

    // The base fixture's start() replaces messenger but not this pointer, which would then still
    // hold the earlier server.
    std::shared_ptr<NameListServer> server;
    QStringList events;
    // Declared after events because its initialiser uses that list, and members are built in the
    // order of declaration.
    RecordingStatusClient observer{events};

private:
    // The base fixture's counter is private, so ids are counted here again; they start with "m"
    // where controlMail() uses "r", which keeps the two series apart.
    int m_mails = 0;
    int m_writesBefore = 0;
};

} // namespace pax::testing
