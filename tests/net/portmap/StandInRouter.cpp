// The forwarding service of a simulated home router, run inside the router's network
// namespace by the namespace test: the stand-in gateway on the router's LAN address,
// whose forwardings become nftables destination-NAT rules for packets coming in on the
// "wan" interface. Prints "forwardings N" after each change; ends on end of input.
//
//   StandInRouter LAN-ADDRESS WAN-ADDRESS answer|refuse
#include "StandInGateway.h"

#include <cstdio>
#include <iostream>
#include <string>

namespace {

void InstallRules(const std::vector<TStandInGateway::TForwarding>& forwardings) {
    std::string script = "flush chain ip kestrun_router forward_in\n";
    for (const auto& forwarding : forwardings) {
        const std::string protocol = forwarding.Protocol == "UDP" ? "udp" : "tcp";
        script += "add rule ip kestrun_router forward_in iifname \"wan\" " + protocol + " dport " +
                  std::to_string(forwarding.ExternalPort) + " dnat to " +
                  forwarding.InternalClient + ":" + std::to_string(forwarding.InternalPort) + "\n";
    }
    if (FILE* nft = popen("nft -f -", "w")) {
        fputs(script.c_str(), nft);
        pclose(nft);
    }
    std::cout << "forwardings " << forwardings.size() << std::endl;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::cerr << "usage: StandInRouter LAN-ADDRESS WAN-ADDRESS answer|refuse\n";
        return 2;
    }
    TStandInGateway gateway(argv[1], argv[2]);
    if (std::string(argv[3]) == "refuse")
        gateway.SetMode(TStandInGateway::TMode::Refuse);
    gateway.OnForwardingsChanged = InstallRules;
    if (!gateway.StartNatPmp() || !gateway.StartUpnp(5000) || !gateway.StartSsdp()) {
        std::cout << "failed" << std::endl;
        return 1;
    }
    std::cout << "ready" << std::endl;
    std::string line;
    while (std::getline(std::cin, line)) {
    }
    gateway.Stop();
    return 0;
}
