#pragma once

#include <chrono>
#include <memory>
#include <string>

// Why the router forwards nothing. Detail holds the router's or the library's own words
// (an error text, the first port tried), shown beside the reason as they stand.
struct TPortMapProblem {
    enum TKind {
        None,
        NoRouter,           // no router answered
        RouterNotConnected, // the router says it is not connected to the internet
        NoExternalAddress,  // the router gave no outside address
        Refused,            // the router refused to forward the port
        PortsTaken,         // the router's ports from Detail on are taken
        BadGatewayAddress,  // the NAT-PMP gateway given in the options is no address
    };
    TKind Kind = None;
    std::string Detail;

    explicit operator bool() const { return Kind != None; }
    bool operator==(const TPortMapProblem&) const = default;
};

// How the port mapper finds and talks to the router. The defaults are the program's:
// discovery on the local network and the default route's gateway.
struct TGatewayOptions {
    bool UseUpnp = true;
    bool UseNatPmp = true;
    // A known UPnP root description (http://host:port/path); discovery when empty.
    std::string UpnpDescriptionUrl;
    // A known NAT-PMP gateway address; the default route's gateway when empty.
    std::string NatPmpGateway;
    // How long UPnP discovery waits for routers to answer.
    std::chrono::milliseconds DiscoverTime{2000};
    // The longest wait for one answer of the router.
    std::chrono::milliseconds AnswerTime{2000};
    std::string Description = "Kestrun";
};

// One router that forwards ports, whichever protocol it speaks. Every call blocks for
// at most the options' answer time (UPnP: the library's own socket time-outs).
class TGateway {
public:
    virtual ~TGateway() = default;

    // "UPnP" or "NAT-PMP".
    virtual std::string Method() const = 0;
    // The router's address on the outside, empty when it does not say.
    virtual std::string ExternalAddress(TPortMapProblem& problem) = 0;
    // Forwards externalPort (a wish; 0: any) of protocol ("TCP" or "UDP") to internalPort
    // of this machine for leaseSeconds. Returns the external port the router chose, 0 when
    // it refused (problem says why). leaseSeconds is set to the lease granted (0: until
    // removed).
    virtual int Map(const std::string& protocol, int internalPort, int externalPort,
                    int& leaseSeconds, TPortMapProblem& problem) = 0;
    virtual void Unmap(const std::string& protocol, int internalPort, int externalPort) = 0;
};

// The router of this network, asked first over UPnP and then over NAT-PMP; none when
// neither answers in time (problem says why).
std::unique_ptr<TGateway> FindGateway(const TGatewayOptions& options, TPortMapProblem& problem);

std::unique_ptr<TGateway> FindUpnpGateway(const TGatewayOptions& options, TPortMapProblem& problem);
std::unique_ptr<TGateway> FindNatPmpGateway(const TGatewayOptions& options,
                                            TPortMapProblem& problem);
