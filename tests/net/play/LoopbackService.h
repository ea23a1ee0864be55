/*
 * Joins several service links inside one process by letting them look each other up in a shared
 * map of ports. A service enters the map with OpenServer; Connect finds the far one by port and
 * address and stores a pair of link entries, which Send and DisconnectById follow to the other
 * side. Packages, refusals and closings are queued on the Qt event loop, so a test has to run that
 * loop before it sees them. The network must outlive its services, because they hold a reference
 * to it and sign off from it when destroyed.
 */
#pragma once

#include "net/play/ServiceLink.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <map>
#include <memory>
#include <string>
#include <vector>

// Connection services of several programs in one process, joined without sockets: what
// one sends reaches the other's OnPackage later, from the event loop, as the real
// service delivers it. HTTP fetches are recorded and answered by the test.
class TLoopbackNetwork {
public:
    class TService;

    std::unique_ptr<TServiceLink> Make(std::string address = "127.0.0.1");
    TService* At(int port) const {
        const auto found = FServices.find(port);
        return found == FServices.end() ? nullptr : found->second;
    }

    class TService : public TServiceLink {
    public:
        TService(TLoopbackNetwork& network, std::string address)
            : FNetwork(network), FAddress(std::move(address)) {}
        ~TService() override { Stop(); }

        void OpenServer(int firstPort, int extraTries) override {
            for (int i = 0; i <= extraTries; ++i) {
                if (!FNetwork.At(firstPort + i)) {
                    FPort = firstPort + i;
                    FNetwork.FServices[FPort] = this;
                    return;
                }
            }
            // With each port from firstPort to firstPort + extraTries taken, the last one is
            // reported but its map entry stays with its owner. That is why Stop compares the
            // pointer before it erases.
            FPort = firstPort + extraTries;
        }
        int ServerPort() const override { return FPort; }

        void Connect(const std::string& host, int port) override {
            TService* far = FNetwork.At(port);
            if (!far || host != far->FAddress) {
                Later([this, host, port] { OnConnectFailed(this, host, port, ConnectRefused); });
                return;
            }
            const int clientPort = FNetwork.FNextClientPort++;
            // IDs are counted per service, so the two ends of one connection may carry different
            // numbers. Address and port pairs are mirrored: what is remote here is local there.
            // The last field is 1 on the connecting side and 0 on the accepting one.
            TLinkInfo here{NextId++, far->FAddress, port, FAddress, clientPort, 1};
            TLinkInfo there{far->NextId++, FAddress, clientPort, far->FAddress, port, 0};
            FLinks[here.ID] = {far, there.ID};
            far->FLinks[there.ID] = {this, here.ID};
            FInfos[here.ID] = here;
            far->FInfos[there.ID] = there;
            // The far side learns of the connection before anything sent on it.
            far->Later([far, there] { far->OnConnection(far, there, ConnectionOpened); });
            OnConnection(this, here, ConnectionOpened);
        }

        void Send(const TLinkInfo& info, const std::string& message) override {
            Sent.push_back(message);
            const auto link = FLinks.find(info.ID);
            if (link == FLinks.end())
                return;
            TService* far = link->second.first;
            const int farId = link->second.second;
            // The connection is looked up again on delivery, in FInfos and not FLinks: a package
            // sent just before a disconnect still arrives, since FInfos keeps its entry until the
            // queued Closed runs.
            far->Later([far, farId, message] {
                const auto known = far->FInfos.find(farId);
                if (known != far->FInfos.end())
                    far->OnPackage(far, known->second, message);
            });
        }

        void DisconnectById(std::int32_t id) override {
            const auto link = FLinks.find(id);
            if (link == FLinks.end())
                return;
            TService* far = link->second.first;
            const int farId = link->second.second;
            // Both ends go at once, so IsOpen is false and Send delivers nothing from here on,
            // though the closings are reported later.
            FLinks.erase(link);
            far->FLinks.erase(farId);
            Later([this, id] { Closed(id); });
            far->Later([far, farId] { far->Closed(farId); });
        }

        bool IsOpen(std::int32_t id) const override { return FLinks.count(id) != 0; }
        void HttpGet(const std::string& url) override { Fetched.push_back(url); }
        void Stop() override {
            if (FPort && FNetwork.At(FPort) == this)
                FNetwork.FServices.erase(FPort);
            *FAlive = false;
        }

        // Answers a fetch as the HTTP client would, from the given local address.
        void Answer(const std::string& url, const std::string& text, const std::string& localIp) {
            OnHttpResult(this, TLinkInfo{0, "127.0.0.1", 80, localIp, 40000, 0}, url, text);
        }

        std::vector<std::string> Sent;
        std::vector<std::string> Fetched;
        int NextId = 1;

    private:
        // Drops the call if the service was stopped or destroyed in the meantime; the weak pointer
        // lets the callback find that out without touching the service.
        template <typename F> void Later(F f) {
            std::weak_ptr<bool> alive = FAlive;
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [alive, f] {
                    if (!alive.expired() && *alive.lock())
                        f();
                },
                Qt::QueuedConnection);
        }
        void Closed(int id) {
            const auto known = FInfos.find(id);
            if (known == FInfos.end())
                return;
            // A copy, because the erase destroys the entry. Erasing first also means that a second
            // Closed for the same ID reports nothing.
            const TLinkInfo info = known->second;
            FInfos.erase(known);
            OnConnection(this, info, ConnectionClosed);
        }

        TLoopbackNetwork& FNetwork;
        std::string FAddress;
        int FPort = 0;
        std::map<int, std::pair<TService*, int>> FLinks; // our ID -> far service, its ID
        std::map<int, TLinkInfo> FInfos;
        std::shared_ptr<bool> FAlive = std::make_shared<bool>(true);
    };

private:
    std::map<int, TService*> FServices;
    int FNextClientPort = 50000;
};

inline std::unique_ptr<TServiceLink> TLoopbackNetwork::Make(std::string address) {
    return std::make_unique<TService>(*this, std::move(address));
}
