/*
 * Runs a node's listening side: incoming connections become receive connections in a queue, and a
 * listener or UDP notifier that fails is started again after a delay. The TCP listener is made
 * once and reused, while the UDP notifier is closed and made anew. Both call back through weak
 * pointers to the server, so a shared pointer must hold it before anything starts, as create
 * ensures. Receive connections keep running when listening stops; close and the destructor abort
 * those left.
 */
#include "net/TQserver.h"

#include "core/betaStuff.h"
#include "core/stringUtilities.h"
#include "net/TQconnQueue.h"
#include "net/TQnetContext.h"
#include "net/TQrestarter.h"
#include "net/TQserverFactory.h"
#include "net/TQstuff.h"
#include "net/UDPnotifierService.h"
#include "net/bonjourService.h"
#include "net/endpoint.h"
#include "net/laterDeleter.h"
#include "net/listener.h"

#include <exception>
#include <utility>

namespace pax {

std::shared_ptr<TQserver> TQserver::create(qint32 port, TQnodeServices& node, bool useUDP,
                                           bool useBonjour, TQserverFactory& factory,
                                           TQnetContext& context) {
    return std::shared_ptr<TQserver>(
        new TQserver(port, node, useUDP, useBonjour, factory, context));
}

TQserver::TQserver(qint32 port, TQnodeServices& node, bool useUDP, bool useBonjour,
                   TQserverFactory& factory, TQnetContext& context)
    : m_port(port), m_useUDP(useUDP), m_receiveQ(std::make_shared<TQconnQueue>()), m_node(node),
      m_useBonjour(useBonjour), m_factory(factory), m_context(context) {}

// An exception leaving a destructor would end the program, so a failing abort is caught and
// reported.
TQserver::~TQserver() {
    guarded("destructor", [this] { endReceives(); });
}

void TQserver::startListening() {
    startIPlistener();
    if (m_useUDP) {
        startUDPnotifier();
    }
}

void TQserver::stopListening() {
    stopIPlistener();
    stopUDPnotifier();
    if (m_useBonjour) {
        stopBonjour();
    }
}

void TQserver::close() {
    // The goodbye has to come first because stopListening gives up the notifier, after which
    // m_notifier is null.
    if (m_notifier) {
        m_notifier->sendGoodbye();
    }
    stopListening();
    endReceives();
}

void TQserver::endReceives() {
    // The current queue joins the older ones so that one loop serves them all. The list is emptied
    // before the first abort, so a call made from inside an abort cannot change the vector being
    // walked.
    m_oldReceiveQs.push_back(m_receiveQ);
    for (const auto& queue : std::exchange(m_oldReceiveQs, {})) {
        // A copy: each abort takes its connection out of the queue.
        for (const auto& connection : queue->connections()) {
            connection->abort();
        }
    }
}

void TQserver::restartIPListener() {
    stopIPlistener();
    startIPlistener();
    if (m_useUDP) {
        stopUDPnotifier();
        startUDPnotifier();
    }
    registerBonjour();
}

void TQserver::startIPlistener() {
    if (!m_listenerIP) {
        m_listenerIP = m_factory.makeListener(weak_from_this(), m_port, m_context);
        // The factory's listener already listens, so only the slot policy is left to set; options
        // stored before this first start take effect here.
        applySlotPolicy();
        return;
    }
    m_listenerIP->setPort(m_port);
    m_listenerIP->startListening();
}

void TQserver::stopIPlistener() {
    if (m_listenerIP) {
        m_listenerIP->stop();
    }
}

void TQserver::startUDPnotifier() {
    if (!m_notifier) {
        m_notifier = m_factory.makeUDPnotifier(weak_from_this(), m_node);
    }
}

void TQserver::stopUDPnotifier() {
    // Emptying the member before close means that a callback during close already sees no
    // notifier.
    if (const auto stopped = std::exchange(m_notifier, nullptr)) {
        stopped->close();
        // It may be the caller of UDPerror that brought us here.
        releaseLater(stopped);
    }
}

void TQserver::setUseUDP(bool flag) {
    if (flag == m_useUDP) {
        return;
    }
    if (flag) {
        startUDPnotifier();
    } else {
        stopUDPnotifier();
    }
    m_useUDP = flag;
}

void TQserver::startBonjour(bool flag) {
    if ((flag && !m_useBonjour) || m_bonjourHandler) {
        return;
    }
    m_bonjourHandler = m_factory.makeBonjourHandler(m_node);
    if (!m_bonjourHandler || !m_bonjourHandler->browser()) {
        m_useBonjour = false;
        m_noBonjour = true;
    } else if (!m_bonjourHandler->browser()->Available()) {
        m_useBonjour = false;
        m_noBonjour = true;
        stopBonjour();
    }
}

void TQserver::stopBonjour() {
    if (const auto stopped = std::exchange(m_bonjourHandler, nullptr)) {
        stopped->close();
        releaseLater(stopped);
    }
}

void TQserver::registerBonjour() {
    if (m_useBonjour && m_bonjourHandler) {
        m_bonjourHandler->registerService();
    }
}

void TQserver::setUseBonjour(bool flag) {
    if (flag == m_useBonjour) {
        return;
    }
    if (flag) {
        startBonjour(false);
    } else {
        stopBonjour();
    }
    m_useBonjour = flag;
}

void TQserver::setPort(qint32 port) {
    m_port = port;
    restartIPListener();
}

QString TQserver::getLocalIPaddress() const {
    return m_listenerIP ? m_listenerIP->getLocalIPaddress() : QString();
}

void TQserver::setReceiveOptions(const TQreceiveConn::Options& options) {
    m_receiveOptions = options;
    applySlotPolicy();
}

void TQserver::applySlotPolicy() {
    if (!m_listenerIP) {
        return;
    }
    // The listener belongs to the server, so a shared pointer in its callback would keep both
    // alive for good. Once the server has gone the answer is false.
    std::weak_ptr<TQserver> weak = weak_from_this();
    m_listenerIP->setSlotPolicy(m_receiveOptions.maxPerAddress, [weak](endpoint& connection) {
        const auto self = weak.lock();
        return self && self->endToMakeRoom(connection);
    });
}

bool TQserver::endToMakeRoom(endpoint& connection) {
    for (const auto& conn : m_receiveQ->connections()) {
        if (conn->conn().get() != &connection) {
            continue;
        }
        const auto receiving = std::static_pointer_cast<TQreceiveConn>(conn);
        if (!receiving->mayMakeRoom()) {
            return false;
        }
        receiving->abort();
        // Leaves the loop at once, since the abort has just taken an entry out of the queue.
        return true;
    }
    // Not one of this queue's conversations (an older queue's, or none).
    return false;
}

void TQserver::stopReceives() {
    // Drops queues whose connections have all ended, so the list keeps only those with something
    // left to abort. With two old queues, one of them empty, and a busy current one, two remain
    // afterwards.
    std::erase_if(m_oldReceiveQs, [](const auto& queue) { return queue->isEmpty(); });
    if (!m_receiveQ->isEmpty()) {
        m_oldReceiveQs.push_back(m_receiveQ);
    }
    m_receiveQ = std::make_shared<TQconnQueue>();
}

void TQserver::listenerClose() {}

void TQserver::listenerBound() {}

void TQserver::listenerOpen() {}

void TQserver::listenerNewConnection(std::shared_ptr<endpoint> connection) {
    try {
        TQreceiveConn::create(connection, m_receiveQ, m_node, m_context.myRandomGetter(),
                              m_receiveOptions);
    } catch (const std::exception& e) {
        // A peer's connection that cannot be taken ends alone.
        const QString location = QStringLiteral("TQserver.listenerNewConnection");
        TQNlog(3, location, betaStuff::reportText(e, location));
        // Cleared first, so that the abort reports to no half-made receive connection.
        connection->setClient(nullptr);
        connection->abortConnection();
    }
}

void TQserver::listenerError(qint32 code, listener& source) {
    Q_UNUSED(code);
    guarded("listenerError", [this, &source] {
        if (!m_listenerIP || &source != m_listenerIP.get()) {
            return;
        }
        const int delay = currentRestartDelay();
        TQNlog(6, QStringLiteral("TQserver"),
               QStringLiteral("listening error, restarting listener in ") +
                   stringUtilities::integerToString(delay / 1000) + QStringLiteral(" seconds..."));
        if (!m_IPListenerRestarter) {
            m_IPListenerRestarter = m_factory.makeStarter();
        }
        // The timer is given the listener itself, not this server, so starterGo serves the UDP
        // notifier alone.
        m_IPListenerRestarter->start(delay, m_listenerIP);
    });
}

void TQserver::UDPerror(qint32 code) {
    Q_UNUSED(code);
    guarded("UDPerror", [this] {
        // Without a usable local address the left side is false and the error is not counted, so
        // retries go on without limit. Otherwise the first five errors bring the count to 1 up to
        // 5 and restart; the sixth makes it 6, above countedUDPerrors, and gives up.
        if (!TQNbadLocalIP() && ++m_errorCount > countedUDPerrors) {
            // Given up: the failed notifier stays until the next stop.
            m_errorCount = -1;
            return;
        }
        stopUDPnotifier();
        const int delay = currentRestartDelay();
        TQNlog(6, QStringLiteral("TQServer"),
               QStringLiteral("restarting UDPnotifier in ") +
                   stringUtilities::integerToString(delay / 1000) + QStringLiteral(" seconds"));
        if (!m_UDPrestarter) {
            m_UDPrestarter = m_factory.makeStarter();
        }
        m_UDPrestarter->start(delay, weak_from_this());
    });
}

void TQserver::starterGo() {
    // A notifier made by another start during the delay is kept, as startUDPnotifier makes none
    // while one exists.
    guarded("starterGo", [this] { startUDPnotifier(); });
}

int TQserver::currentRestartDelay() {
    return TQNbadLocalIP() ? restartDelayWithoutAddress : restartDelay;
}

// Catches a failure and hands it to betaException under a name such as TQserver.UDPerror.
// Exceptions not derived from std::exception still pass through.
template <class Action>
void TQserver::guarded(const char* operation, Action&& action) {
    try {
        action();
    } catch (const std::exception& e) {
        betaStuff::betaException(e, QStringLiteral("TQserver.") + QLatin1String(operation));
    }
}

} // namespace pax
