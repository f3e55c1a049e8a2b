#pragma once

#include "core/Dictionary.h"

#include <QStringList>

#include <memory>
#include <optional>

namespace pax {

class scanListeningSide;
class scanStepTimer;
class TQnetworkScannerClient;
class TQnode;

// One discovery pass: everybody known becomes unavailable but the own entry, then one step per
// timer firing: Bonjour browsing, the UDP "hello", and pings in batches of at most maxConnections
// to every range address and every stored address of a user not heard from by then, each batch
// given timeout further seconds. At the end the directory is saved and the client told. Shared,
// and kept alive through each of its own calls, so its client may drop it when told it finished.
// The node and the listening side must outlive it; the client too, or it is detached first.
class TQnetworkScanner : public std::enable_shared_from_this<TQnetworkScanner> {
public:
    static constexpr int kDiscoveryWait = 2000; // ms after the Bonjour and UDP steps
    static constexpr int kBatchTick = 1000;     // ms between looks at a batch
    static constexpr qint32 kFinished = 6;

    // Starts the pass at once: the client may hear both the start and the end before this
    // returns. ipList maps range addresses to their positions in the scan order; a
    // maxConnections below 1 counts as 1. Without a timer the event loop's is used.
    static std::shared_ptr<TQnetworkScanner> create(TQnode& node, const scanListeningSide& server,
                                                    TQnetworkScannerClient* client,
                                                    std::optional<Dictionary> ipList,
                                                    qint32 timeout, qint32 maxConnections,
                                                    std::unique_ptr<scanStepTimer> timer = nullptr);
    ~TQnetworkScanner();
    TQnetworkScanner(const TQnetworkScanner&) = delete;
    TQnetworkScanner& operator=(const TQnetworkScanner&) = delete;

    // Takes the next step, or the steps up to the next wait.
    void nextState();
    // Ends the pass now: the open pings of the batch are aborted and the client is told.
    void abortScan();
    // Nothing more reaches the client and the timer stops; the pass is not finished.
    void detach();

    qint32 state() const { return m_state; }
    bool isFinished() const { return m_state >= kFinished; }
    qint32 batchID() const { return m_batchID; }
    // The addresses still to ping, in order.
    const QStringList& pending() const { return m_ip; }

private:
    TQnetworkScanner(TQnode& node, const scanListeningSide& server, TQnetworkScannerClient* client,
                     std::optional<Dictionary> ipList, qint32 timeout, qint32 maxConnections,
                     std::unique_ptr<scanStepTimer> timer);
    void begin();
    void step();
    void buildAddressList();
    void sendBatch();
    void waitForBatch();
    void finish();

    TQnode& m_sender;
    const scanListeningSide& m_receiver;
    qint32 m_state = 0;
    qint32 m_timeout;
    qint32 m_curSeconds = 0;
    qint32 m_batchID = 0;
    std::optional<Dictionary> m_ipList;
    TQnetworkScannerClient* m_client;
    QStringList m_ip;
    qint32 m_maxConnections;
    int m_period = kBatchTick;
    std::unique_ptr<scanStepTimer> m_timer;
};

} // namespace pax
