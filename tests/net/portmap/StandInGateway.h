#pragma once

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

// A home router's forwarding service for tests: answers NAT-PMP on UDP port 5351 of its
// address and the UPnP IGD calls of the port mapper (root description, GetStatusInfo,
// GetExternalIPAddress, AddPortMapping, DeletePortMapping, Get...PortMappingEntry) over
// HTTP, and, when asked to, SSDP discovery on the local network. It keeps a table of
// forwardings and tells OnForwardingsChanged after each change (the namespace test turns
// them into firewall rules).
class TStandInGateway {
public:
    struct TForwarding {
        std::string Protocol; // "TCP" or "UDP"
        int ExternalPort = 0;
        std::string InternalClient;
        int InternalPort = 0;
        std::string Description;
        int Lease = 0;
    };
    // Silent drops NAT-PMP requests and SSDP searches.
    enum class TMode { Answer, Refuse, Silent };

    // Serves on address (a 127.x address, or the router's LAN address in a namespace).
    explicit TStandInGateway(std::string address, std::string externalAddress);
    ~TStandInGateway();

    bool StartNatPmp();       // UDP address:5351
    bool StartUpnp(int port); // HTTP address:port (0: any free port)
    bool StartSsdp();         // answers M-SEARCH on 239.255.255.250:1900 at address
    void Stop();

    std::string DescriptionUrl() const;
    void SetMode(TMode mode) { FMode = mode; }
    void SetExternalAddress(const std::string& address);
    // A forwarding put there before (as by an earlier run of a program).
    void AddForwarding(const TForwarding& forwarding);
    std::vector<TForwarding> Forwardings() const;
    // How often each protocol's forwardings were asked for (new or renewed).
    int MapRequests() const { return FMapRequests; }
    int UnmapRequests() const { return FUnmapRequests; }

    std::function<void(const std::vector<TForwarding>&)> OnForwardingsChanged;

private:
    struct TImpl;
    void ServeNatPmp();
    void ServeSsdp();
    std::string Soap(const std::string& action, const std::string& body, int& status);
    std::string ExternalAddress() const;
    void Changed();

    std::string FAddress;
    std::string FExternalAddress;
    std::atomic<TMode> FMode{TMode::Answer};
    std::atomic<bool> FStopping{false};
    std::atomic<int> FMapRequests{0};
    std::atomic<int> FUnmapRequests{0};
    mutable std::mutex FLock;
    std::map<std::tuple<std::string, int>, TForwarding> FTable;
    int FNatPmpSocket = -1;
    int FSsdpSocket = -1;
    int FHttpPort = 0;
    std::unique_ptr<TImpl> FImpl;
    std::thread FNatPmpThread;
    std::thread FSsdpThread;
    std::thread FHttpThread;
};
