#include "Gateway.h"

std::unique_ptr<TGateway> FindGateway(const TGatewayOptions& options, std::string& problem) {
    std::string upnpProblem;
    std::string natPmpProblem;
    if (options.UseUpnp)
        if (auto gateway = FindUpnpGateway(options, upnpProblem))
            return gateway;
    if (options.UseNatPmp)
        if (auto gateway = FindNatPmpGateway(options, natPmpProblem))
            return gateway;
    problem = upnpProblem;
    if (!natPmpProblem.empty())
        problem += (problem.empty() ? "" : "; ") + natPmpProblem;
    if (problem.empty())
        problem = "no router was asked";
    return nullptr;
}
