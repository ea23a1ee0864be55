/*
 * Tries UPnP first and NAT-PMP only when that yields no gateway. Each attempt fills its own
 * problem, so the two failures can be ranked at the end and the caller's problem stays untouched
 * on success.
 */
#include "Gateway.h"

std::unique_ptr<TGateway> FindGateway(const TGatewayOptions& options, TPortMapProblem& problem) {
    TPortMapProblem upnpProblem;
    TPortMapProblem natPmpProblem;
    if (options.UseUpnp)
        if (auto gateway = FindUpnpGateway(options, upnpProblem))
            return gateway;
    if (options.UseNatPmp)
        if (auto gateway = FindNatPmpGateway(options, natPmpProblem))
            return gateway;
    // A router that answered says more than one that was not found.
    if (upnpProblem && upnpProblem.Kind != TPortMapProblem::NoRouter)
        problem = upnpProblem;
    else if (natPmpProblem)
        problem = natPmpProblem;
    else if (upnpProblem)
        problem = upnpProblem;
    else
        problem = {TPortMapProblem::NoRouter, {}};
    return nullptr;
}
