#pragma once

#include "Gateway.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

// What the router forwards for this program, as last learned.
struct TPortMapState {
    bool Mapped = false;         // the TCP port is forwarded
    bool UdpMapped = false;      // the datagram port is forwarded to the same external port
    std::string Method;          // "UPnP" or "NAT-PMP"
    std::string ExternalAddress; // the router's outside address
    int ExternalPort = 0;        // the outside port forwarded to the TCP port
    TPortMapProblem Problem;     // why nothing is forwarded; none while trying

    bool operator==(const TPortMapState&) const = default;
};

struct TPortMapTimes {
    int LeaseSeconds = 3600;                  // asked of the router
    std::chrono::seconds Check{300};          // how often the external address is asked
    std::chrono::seconds Retry{600};          // after a router that did not answer or refused
    std::chrono::milliseconds StopWait{3000}; // longest wait at Stop for the removal
};

// Asks the router to forward the program's TCP port and datagram port to this machine,
// keeps the forwarding alive (renews it before its lease ends, follows a change of the
// router's external address), and removes it at Stop. All talk with the router runs on
// a thread of its own with deadlines of its own: a router that never answers costs the
// caller nothing. A mapping left by an earlier run of the program is taken over.
//
// OnChange runs on the main thread, after every change of the state.
class TPortMapper {
public:
    TPortMapper(TGatewayOptions options, int tcpPort, int udpPort, TPortMapTimes times = {});
    // Stops, removing the mapping.
    ~TPortMapper();
    TPortMapper(const TPortMapper&) = delete;
    TPortMapper& operator=(const TPortMapper&) = delete;

    std::function<void(const TPortMapState&)> OnChange;

    void Start();
    // Removes the mapping and ends the thread; waits for that at most StopWait, and not at
    // all while nothing is forwarded (a router that stopped answering keeps the mapping
    // until its lease ends).
    void Stop();
    // Asks the router again now: the external address, and the mapping when it is gone.
    void CheckNow();

    // The state as last handed to the main thread.
    const TPortMapState& State() const { return FState; }

private:
    struct TShared;
    std::shared_ptr<TShared> FShared;
    std::shared_ptr<bool> FAlive = std::make_shared<bool>(true);
    TPortMapState FState;
    std::thread FThread;
};
