/*
 * Runs a discovery pass as a small state machine that a one-shot timer moves along. m_state counts
 * the steps: 1 browses, 2 sends the hello, 3 builds the address list, 4 sends a batch of pings, 5
 * waits for it, and kFinished ends the pass. step() raises the state before it looks at it, so a
 * step that wants to be repeated sets the state one lower than its target. States 4 and 5
 * alternate until m_ip is empty. begin() must run once, after a shared pointer owns the object.
 */
#include "node/TQnetworkScanner.h"

#include "core/Clock.h"
#include "core/reportFailures.h"
#include "net/TQstuff.h"
#include "net/UDPnotifierService.h"
#include "net/bonjourService.h"
#include "node/TQdestinationList.h"
#include "node/TQnetworkScannerClient.h"
#include "node/TQnode.h"
#include "node/scanListeningSide.h"
#include "node/scanStepTimer.h"

#include <algorithm>

namespace pax {

namespace {

const QString kSource = QStringLiteral("TQnetworkScanner");
const QString kNoAddress = QStringLiteral("127.0.0.1");

void log(const QString& text, const QString& source = kSource) {
    TQNlog(6, source, text);
}

} // namespace

std::shared_ptr<TQnetworkScanner> TQnetworkScanner::create(TQnode& node,
                                                           const scanListeningSide& server,
                                                           TQnetworkScannerClient* client,
                                                           std::optional<Dictionary> ipList,
                                                           qint32 timeout, qint32 maxConnections,
                                                           std::unique_ptr<scanStepTimer> timer) {
    // Plain new, since std::make_shared cannot reach the private constructor.
    std::shared_ptr<TQnetworkScanner> made(
        new TQnetworkScanner(node, server, client, std::move(ipList), timeout, maxConnections,
                             timer ? std::move(timer) : std::make_unique<QtScanStepTimer>()));
    // Not done in the constructor, because begin() calls shared_from_this, which needs an owning
    // shared pointer to exist already.
    made->begin();
    return made;
}

TQnetworkScanner::TQnetworkScanner(TQnode& node, const scanListeningSide& server,
                                   TQnetworkScannerClient* client, std::optional<Dictionary> ipList,
                                   qint32 timeout, qint32 maxConnections,
                                   std::unique_ptr<scanStepTimer> timer)
    : m_sender(node), m_receiver(server), m_timeout(timeout), m_ipList(std::move(ipList)),
      m_client(client), m_maxConnections(std::max<qint32>(1, maxConnections)),
      m_timer(std::move(timer)) {
    // The action holds a bare this: the scanner owns the timer, and a shared pointer here would
    // make the two keep each other alive.
    m_timer->setAction([this] { nextState(); });
}

TQnetworkScanner::~TQnetworkScanner() = default;

void TQnetworkScanner::begin() {
    const auto keep = shared_from_this();
    reportFailures(kSource, [&] {
        if (m_client) {
            m_client->TQnetworkScannerScanning();
        }
        TQdestinationList* directory = m_sender.destinationList();
        // The reset comes before the first step, so that nobody who answers during this pass is
        // marked unavailable again.
        if (directory) {
            directory->reset();
        }
        QString address = m_receiver.getLocalIPaddress();
        // Set on every pass, so a pass that finds an address takes back the mark of one that did
        // not.
        TQNsetBadLocalIP(address.isEmpty());
        if (address.isEmpty()) {
            address = kNoAddress;
        }
        if (directory) {
            directory->addTCPIP(m_sender.myname(), address, true, TQNplatform(), m_sender.version(),
                                m_sender.myFlags(), true);
        }
        nextState();
    });
}

void TQnetworkScanner::nextState() {
    // The client may drop the scanner when told it finished.
    const auto keep = shared_from_this();
    reportFailures(QStringLiteral("nextState"), [&] { step(); });
}

void TQnetworkScanner::abortScan() {
    m_state = kFinished;
    nextState();
}

void TQnetworkScanner::detach() {
    m_client = nullptr;
    m_timer->stop();
}

// Each step works on the state as the step before left it, so skipped steps and the address
// step pass on within one call.
void TQnetworkScanner::step() {
    // An aborted pass arrives here with kFinished and goes on to 7; no step matches, and it falls
    // through to finish().
    ++m_state;
    if (m_state == 1) {
        if (bonjourService* bonjour = m_receiver.bonjourToBrowse()) {
            log(QStringLiteral("Starting Bonjour scan"));
            bonjour->startBrowse();
            m_period = kDiscoveryWait;
        } else {
            // Raising the state here lets the next test match in the same call, so a missing
            // service costs no waiting time.
            ++m_state;
        }
    }
    if (m_state == 2) {
        if (UDPnotifierService* notifier = m_receiver.notifierToHello()) {
            log(QStringLiteral("sending UDP hello"));
            notifier->sendHello();
            m_period = kDiscoveryWait;
        } else {
            ++m_state;
        }
    }
    if (m_state == 3) {
        buildAddressList();
        m_period = kBatchTick;
        ++m_state;
    }
    if (m_state == 4) {
        if (m_ip.isEmpty()) {
            // No address is left: 4 becomes 6, which is kFinished, and the pass ends in this call.
            m_state += 2;
        } else {
            // The state stays 4, so the batch is first looked at when the timer fires next and
            // raises it to 5.
            sendBatch();
        }
    }
    if (m_state == 5) {
        waitForBatch();
    }
    if (m_state < kFinished) {
        m_timer->fireOnceAfter(m_period);
    } else {
        finish();
    }
}

// Range addresses first, in their positions, then the stored addresses of users not heard from.
void TQnetworkScanner::buildAddressList() {
    // Without a range the pass still needs a dictionary to collect the stored addresses in.
    if (!m_ipList) {
        m_ipList.emplace();
    }
    if (TQdestinationList* directory = m_sender.destinationList()) {
        directory->getRecentIPList(*m_ipList);
    }
    const qsizetype count = m_ipList->count();
    std::vector<QString> placed(static_cast<size_t>(count));
    QStringList misplaced; // positions the caller got wrong still get their ping
    for (qsizetype i = 0; i < count; ++i) {
        const qint64 position = m_ipList->valueAt(i).toInteger();
        // The clamp keeps the index valid while the test below still sees the original position.
        // For positions 0, 2, 2 and 7 among four addresses, the first two get slots 0 and 2; the
        // third finds its slot taken and the fourth is out of range, so both are pinged last.
        QString& slot = placed[size_t(std::clamp<qint64>(position, 0, count - 1))];
        if (position >= 0 && position < count && slot.isEmpty()) {
            slot = m_ipList->keyAt(i);
        } else {
            misplaced.append(m_ipList->keyAt(i));
        }
    }
    m_ip.clear();
    for (const QString& address : placed) {
        if (!address.isEmpty()) {
            m_ip.append(address);
        }
    }
    m_ip.append(misplaced);
}

void TQnetworkScanner::sendBatch() {
    log(QStringLiteral("starting IP scan batch"));
    const QString local = m_receiver.getLocalIPaddress();
    // Batch 0 stands for every queued send, so a batch never takes it.
    m_batchID = qint32(std::max<qint64>(1, m_sender.clock().ticks() & 0x7fffffff));
    // The machine's own address is taken from the list and uses up a place in the batch, but gets
    // no ping.
    for (qint32 n = m_maxConnections; !m_ip.isEmpty() && n > 0; --n) {
        const QString address = m_ip.takeFirst();
        if (address != local) {
            const QString label = m_sender.sendPing(address, m_batchID);
            log(QStringLiteral("scan ") + address, label + u' ' + kSource);
        }
    }
}

// Leaves one of three states for the next step() to raise: 4 looks at this batch again, 3 sends
// the next one, and 5 ends the pass. With a timeout of 3, three looks may find pings open and wait
// on; the fourth gives up on them.
void TQnetworkScanner::waitForBatch() {
    if (m_sender.batchCount(m_batchID) > 0 && m_curSeconds < m_timeout) {
        ++m_curSeconds;
        --m_state;
    } else if (!m_ip.isEmpty()) {
        // Has to happen before sendBatch replaces m_batchID, since the late pings can be found by
        // the old number alone.
        m_sender.clearSendQueue(m_batchID);
        m_curSeconds = 0;
        m_state -= 2;
    }
}

void TQnetworkScanner::finish() {
    log(QStringLiteral("scan finished"));
    m_timer->stop();
    if (TQdestinationList* directory = m_sender.destinationList()) {
        directory->save();
    }
    // 0 means no batch was ever sent, and clearSendQueue(0) would abort all of the node's sends,
    // messages included.
    if (m_batchID != 0) {
        m_sender.clearSendQueue(m_batchID);
    }
    // Told last, so the client finds the directory saved and the pings gone, and may start over.
    if (m_client) {
        m_client->TQnetworkScannerFinished();
    }
}

} // namespace pax
