/*
 * Finds a UPnP router through miniupnpc and drives its table of forwarded ports. FindUpnpGateway
 * either loads a known description or searches the network, accepts only a router whose status
 * reads as connected, and hands the library's control URL and service data to a TUpnpGateway. From
 * then on each call on that gateway is a blocking request to the router. Map first looks for a
 * mapping that an earlier run left and reuses its port, then tries successive external ports.
 * Failures come back through the problem argument, together with an empty or zero result.
 */
#include "Gateway.h"

#include <miniupnpc/miniupnpc.h>
#include <miniupnpc/upnpcommands.h>
#include <miniupnpc/upnperrors.h>

#include <cstring>

namespace {

// Error codes of AddPortMapping that the mapper handles.
constexpr int ConflictInMappingEntry = 718;
// The router grants no limited leases; Map then repeats the request with lease 0.
constexpr int OnlyPermanentLeasesSupported = 725;
// Entries of the router's table looked through for a mapping left by an earlier run.
constexpr int MaxEntriesSearched = 64;
// Further external ports tried when the wished one is taken by someone else.
constexpr int PortsTried = 8;

// strupnperror answers null for a code it does not know, so the bare number is shown instead.
TPortMapProblem UpnpProblem(TPortMapProblem::TKind kind, int code) {
    const char* text = strupnperror(code);
    return {kind, text ? text : "error " + std::to_string(code)};
}

// Takes over the strings inside urls: the struct is copied member by member, so both copies point
// to the same memory, and the destructor frees it. Whoever constructs a gateway must not free urls
// afterwards.
class TUpnpGateway final : public TGateway {
public:
    TUpnpGateway(const TGatewayOptions& options, const UPNPUrls& urls, const IGDdatas& data,
                 const std::string& lanAddress)
        : FOptions(options), FUrls(urls), FData(data), FLanAddress(lanAddress) {}
    ~TUpnpGateway() override { FreeUPNPUrls(&FUrls); }

    std::string Method() const override { return "UPnP"; }

    std::string ExternalAddress(TPortMapProblem& problem) override {
        char address[40] = {};
        const int result =
            UPNP_GetExternalIPAddress(FUrls.controlURL, FData.first.servicetype, address);
        if (result != UPNPCOMMAND_SUCCESS || address[0] == '\0') {
            problem = UpnpProblem(TPortMapProblem::NoExternalAddress, result);
            return {};
        }
        return address;
    }

    // Answers the external port obtained, or 0 with problem set. leaseSeconds goes in as the wish
    // and comes out as what was granted. The search starts at the port of an earlier mapping, else
    // at the wished port, else at the internal one: with no earlier mapping, externalPort 0 and
    // internalPort 7000, it tries 7000 to 7007.
    int Map(const std::string& protocol, int internalPort, int externalPort, int& leaseSeconds,
            TPortMapProblem& problem) override {
        const int earlier = EarlierMapping(protocol, internalPort);
        int first = earlier > 0 ? earlier : (externalPort > 0 ? externalPort : internalPort);
        const std::string inPort = std::to_string(internalPort);
        // The second bound keeps the port valid: starting at 65533, only 65533, 65534 and 65535
        // are tried.
        for (int i = 0; i < PortsTried && first + i <= 65535; ++i) {
            const std::string extPort = std::to_string(first + i);
            std::string lease = std::to_string(leaseSeconds);
            int result = Add(extPort, inPort, protocol, lease);
            if (result == OnlyPermanentLeasesSupported) {
                lease = "0";
                result = Add(extPort, inPort, protocol, lease);
            }
            if (result == UPNPCOMMAND_SUCCESS) {
                // Becomes 0 when only a permanent mapping was granted, which tells the caller that
                // no lease runs out.
                leaseSeconds = std::stoi(lease);
                return first + i;
            }
            // Only a conflict is worth another port; any other refusal would meet the next port
            // too, so it ends the search.
            if (result != ConflictInMappingEntry) {
                problem = UpnpProblem(TPortMapProblem::Refused, result);
                return 0;
            }
        }
        problem = {TPortMapProblem::PortsTaken, std::to_string(first)};
        return 0;
    }

    void Unmap(const std::string& protocol, int, int externalPort) override {
        UPNP_DeletePortMapping(FUrls.controlURL, FData.first.servicetype,
                               std::to_string(externalPort).c_str(), protocol.c_str(), nullptr);
    }

private:
    // The null remote host admits connections from any outside address. Ports and lease travel as
    // decimal text, as the library expects.
    int Add(const std::string& extPort, const std::string& inPort, const std::string& protocol,
            const std::string& lease) {
        return UPNP_AddPortMapping(FUrls.controlURL, FData.first.servicetype, extPort.c_str(),
                                   inPort.c_str(), FLanAddress.c_str(),
                                   FOptions.Description.c_str(), protocol.c_str(), nullptr,
                                   lease.c_str());
    }

    // The external port of a mapping this program left behind in an earlier run (same
    // description, same internal address and port), 0 when there is none.
    int EarlierMapping(const std::string& protocol, int internalPort) {
        // The table is read by index until the router reports an error, which is also how its end
        // shows.
        for (int index = 0; index < MaxEntriesSearched; ++index) {
            // The library call is given no sizes, so these arrays must keep the lengths it
            // expects.
            char extPort[6] = {}, intClient[16] = {}, intPort[6] = {}, proto[4] = {};
            char desc[80] = {}, enabled[4] = {}, remoteHost[64] = {}, duration[16] = {};
            const std::string indexText = std::to_string(index);
            if (UPNP_GetGenericPortMappingEntry(FUrls.controlURL, FData.first.servicetype,
                                                indexText.c_str(), extPort, intClient, intPort,
                                                proto, desc, enabled, remoteHost,
                                                duration) != UPNPCOMMAND_SUCCESS)
                return 0;
            // All four must match, so that another machine's or another program's mapping is never
            // mistaken for ours.
            if (protocol == proto && FLanAddress == intClient &&
                std::to_string(internalPort) == intPort && FOptions.Description == desc)
                return std::atoi(extPort);
        }
        return 0;
    }

    TGatewayOptions FOptions;
    UPNPUrls FUrls;
    IGDdatas FData;
    std::string FLanAddress;
};

// A gateway that reports its connection as up; miniupnpc calls one whose external address
// is reserved (carrier-grade NAT, documentation ranges) not connected, so the status
// decides, and whether others can reach us is found out afterwards.
bool Connected(const UPNPUrls& urls, const IGDdatas& data) {
    char status[64] = {};
    char lastError[64] = {};
    unsigned int uptime = 0;
    return UPNP_GetStatusInfo(urls.controlURL, data.first.servicetype, status, &uptime,
                              lastError) == UPNPCOMMAND_SUCCESS &&
           std::strcmp(status, "Connected") == 0;
}

} // namespace

std::unique_ptr<TGateway> FindUpnpGateway(const TGatewayOptions& options,
                                          TPortMapProblem& problem) {
    // Zeroed, so that the pointers are null until the library fills them.
    UPNPUrls urls{};
    IGDdatas data{};
    char lanAddress[64] = {};
    int found = 0;
    if (!options.UpnpDescriptionUrl.empty()) {
        found = UPNP_GetIGDFromUrl(options.UpnpDescriptionUrl.c_str(), &urls, &data, lanAddress,
                                   sizeof lanAddress);
    } else {
        int error = 0;
        UPNPDev* devices = upnpDiscover(static_cast<int>(options.DiscoverTime.count()), nullptr,
                                        nullptr, UPNP_LOCAL_PORT_ANY, 0, 2, &error);
        if (!devices) {
            problem = {TPortMapProblem::NoRouter, {}};
            return nullptr;
        }
        found = UPNP_GetValidIGD(devices, &urls, &data, lanAddress, sizeof lanAddress);
        // The list can go here: urls and data hold their own copies of what was chosen.
        freeUPNPDevlist(devices);
        if (found == 2 && Connected(urls, data))
            found = 1;
    }
    if (found != 1 || !Connected(urls, data)) {
        // No gateway takes the strings over on this path, so they are freed here.
        if (found != 0)
            FreeUPNPUrls(&urls);
        problem = {found == 0 ? TPortMapProblem::NoRouter : TPortMapProblem::RouterNotConnected,
                   {}};
        return nullptr;
    }
    return std::make_unique<TUpnpGateway>(options, urls, data, lanAddress);
}
