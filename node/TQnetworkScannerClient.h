#pragma once

namespace pax {

// The owner of a network scan, told when its pass starts and when it has ended (also after an
// abort). Either call may come from inside the scanner's creation.
class TQnetworkScannerClient {
public:
    virtual ~TQnetworkScannerClient() = default;
    virtual void TQnetworkScannerFinished() = 0;
    virtual void TQnetworkScannerScanning() = 0;
};

} // namespace pax
