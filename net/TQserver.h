#pragma once

#include "core/starter.h"
#include "net/TQreceiveConn.h"
#include "net/UDPnotifierClient.h"
#include "net/listenerClient.h"

#include <QString>

#include <memory>
#include <vector>

namespace pax {

class bonjourService;
class listener;
class TQconnQueue;
class TQnetContext;
class TQnodeServices;
class TQrestarter;
class TQserverFactory;
class UDPnotifierService;

// The node's listening side: the TCP listener on the node port (a receive connection for every
// accepted connection), the UDP notifier and the Bonjour handler, each made by the factory. It
// restarts the listener after every error and the UDP notifier until its sixth counted error, after
// 10 s, or 60 s while no usable local address is known. It owns its receive connections: its close
// and its end end them, so none reaches the node afterwards. The node, the factory and the context
// must outlive it.
class TQserver : public listenerClient,
                 public starterClient,
                 public UDPnotifierClient,
                 public std::enable_shared_from_this<TQserver> {
public:
    static constexpr int restartDelay = 10000;
    static constexpr int restartDelayWithoutAddress = 60000;
    static constexpr qint32 countedUDPerrors = 5; // the next one gives up

    // Nothing is started.
    static std::shared_ptr<TQserver> create(qint32 port, TQnodeServices& node, bool useUDP,
                                            bool useBonjour, TQserverFactory& factory,
                                            TQnetContext& context);
    ~TQserver() override;

    void startListening();
    void stopListening();
    // Sends the UDP "bye" first, then stops everything and ends the running receive connections.
    void close();
    void restartIPListener();
    void startIPlistener();
    void stopIPlistener();
    void startUDPnotifier();
    void stopUDPnotifier();
    void setUseUDP(bool flag);
    // With flag true only while Bonjour is wanted; with false whatever the wish says.
    void startBonjour(bool flag);
    void stopBonjour();
    void registerBonjour();
    void setUseBonjour(bool flag);
    // Stores the port and restarts the listener on it.
    void setPort(qint32 port);
    // Stores the port for the next start, as the application does when the setting changes.
    void storePort(qint32 port) { m_port = port; }
    qint32 port() const { return m_port; }
    // "" while there is no listener.
    QString getLocalIPaddress() const;
    // Starts a new receive queue; running receive connections still leave the old one, and are
    // ended with the others at the close.
    void stopReceives();
    // The deadlines, limits and the slots one peer address may hold, for later connections.
    void setReceiveOptions(const TQreceiveConn::Options& options);

    void listenerClose() override;
    void listenerBound() override;
    void listenerOpen();
    void listenerNewConnection(std::shared_ptr<endpoint> connection) override;
    void listenerError(qint32 code, listener& source) override;
    void UDPerror(qint32 code) override;
    void starterGo() override;

    listener* listenerIP() const { return m_listenerIP.get(); }
    UDPnotifierService* notifier() const { return m_notifier.get(); }
    bonjourService* bonjourHandler() const { return m_bonjourHandler.get(); }
    qint32 errorCount() const { return m_errorCount; }
    bool useUDP() const { return m_useUDP; }
    bool useBonjour() const { return m_useBonjour; }
    // True from the first start that found no Bonjour browser or Bonjour unavailable; kept for
    // the rest of the run.
    bool noBonjour() const { return m_noBonjour; }
    const std::shared_ptr<TQconnQueue>& receiveQ() const { return m_receiveQ; }

private:
    TQserver(qint32 port, TQnodeServices& node, bool useUDP, bool useBonjour,
             TQserverFactory& factory, TQnetContext& context);
    static int currentRestartDelay();
    void applySlotPolicy();
    // Ends the receive connection of the endpoint when it may make room (no message header yet).
    bool endToMakeRoom(endpoint& connection);
    // Aborts every receive connection of this queue and of the queues before it.
    void endReceives();
    template <class Action>
    void guarded(const char* operation, Action&& action);

    std::shared_ptr<listener> m_listenerIP; // made by the first start, then kept
    std::unique_ptr<TQrestarter> m_IPListenerRestarter;
    std::shared_ptr<UDPnotifierService> m_notifier;
    std::unique_ptr<TQrestarter> m_UDPrestarter;
    qint32 m_errorCount = 0;
    qint32 m_port;
    bool m_useUDP;
    std::shared_ptr<TQconnQueue> m_receiveQ;
    // Queues replaced by stopReceives while connections of theirs still ran.
    std::vector<std::shared_ptr<TQconnQueue>> m_oldReceiveQs;
    TQnodeServices& m_node;
    std::shared_ptr<bonjourService> m_bonjourHandler;
    bool m_useBonjour;
    bool m_noBonjour = false;
    TQserverFactory& m_factory;
    TQnetContext& m_context;
    TQreceiveConn::Options m_receiveOptions;
};

} // namespace pax
