/*
 * Speaks NAT-PMP to one router through libnatpmp and offers it as a TGateway. FindNatPmpGateway
 * opens the library's state and tests the router with an address request before handing the object
 * out. Each operation sends one request and then blocks in Ask until its answer, an error or the
 * deadline. They all share the one FNatPmp, which tracks a single pending request, so calls must
 * not overlap.
 */
#include "Gateway.h"

// Debian builds the library with its error texts.
#define ENABLE_STRNATPMPERR
#include <natpmp.h>

#include <arpa/inet.h>
#include <poll.h>

namespace {

using Clock = std::chrono::steady_clock;

class TNatPmpGateway final : public TGateway {
public:
    explicit TNatPmpGateway(const TGatewayOptions& options) : FOptions(options) {}
    ~TNatPmpGateway() override {
        if (FOpen)
            closenatpmp(&FNatPmp);
    }

    // Must succeed before any other call, as those use the socket made here. FOpen is set only at
    // the end, so the destructor closes nothing that failed to open.
    bool Open(TPortMapProblem& problem) {
        in_addr_t forced = 0;
        const bool force = !FOptions.NatPmpGateway.empty();
        if (force && inet_pton(AF_INET, FOptions.NatPmpGateway.c_str(), &forced) != 1) {
            problem = {TPortMapProblem::BadGatewayAddress, FOptions.NatPmpGateway};
            return false;
        }
        // With force 0 the library looks up the default route's gateway itself and ignores the
        // third argument.
        const int result = initnatpmp(&FNatPmp, force ? 1 : 0, forced);
        if (result < 0) {
            problem = {TPortMapProblem::NoRouter, strnatpmperr(result)};
            return false;
        }
        FOpen = true;
        return true;
    }

    std::string Method() const override { return "NAT-PMP"; }

    std::string ExternalAddress(TPortMapProblem& problem) override {
        natpmpresp_t response{};
        const int result = Ask(sendpublicaddressrequest(&FNatPmp), response);
        if (result < 0 || response.type != NATPMP_RESPTYPE_PUBLICADDRESS) {
            problem = Problem(TPortMapProblem::NoExternalAddress, result);
            return {};
        }
        char text[INET_ADDRSTRLEN] = {};
        inet_ntop(AF_INET, &response.pnu.publicaddress.addr, text, sizeof text);
        return text;
    }

    // leaseSeconds goes in as the wish and comes out as the router's grant; on failure it keeps
    // its value. With no wished external port the internal number is asked for: 0 with internal
    // port 8000 requests 8000. The router may still choose another, hence the returned port.
    int Map(const std::string& protocol, int internalPort, int externalPort, int& leaseSeconds,
            TPortMapProblem& problem) override {
        natpmpresp_t response{};
        const int result =
            Ask(sendnewportmappingrequest(
                    &FNatPmp, Protocol(protocol), static_cast<uint16_t>(internalPort),
                    static_cast<uint16_t>(externalPort > 0 ? externalPort : internalPort),
                    static_cast<uint32_t>(leaseSeconds)),
                response);
        if (result < 0) {
            problem = Problem(TPortMapProblem::Refused, result);
            return 0;
        }
        leaseSeconds = static_cast<int>(response.pnu.newportmapping.lifetime);
        return response.pnu.newportmapping.mappedpublicport;
    }

    // The external port is ignored because NAT-PMP identifies a mapping by protocol and internal
    // port. The outcome is dropped, yet the call can still block for the answer time.
    void Unmap(const std::string& protocol, int internalPort, int) override {
        natpmpresp_t response{};
        // Lifetime 0 and external port 0 remove the mapping of the internal port.
        Ask(sendnewportmappingrequest(&FNatPmp, Protocol(protocol),
                                      static_cast<uint16_t>(internalPort), 0, 0),
            response);
    }

private:
    static int Protocol(const std::string& protocol) {
        return protocol == "UDP" ? NATPMP_PROTOCOL_UDP : NATPMP_PROTOCOL_TCP;
    }

    // Ask returns NATPMP_TRYAGAIN only when its deadline passed, so silence is reported as
    // NoRouter whatever kind the caller named.
    static TPortMapProblem Problem(TPortMapProblem::TKind kind, int code) {
        if (code == NATPMP_TRYAGAIN)
            return {TPortMapProblem::NoRouter, {}};
        return {kind, strnatpmperr(code)};
    }

    // Waits for the answer to the request just sent, resending as the protocol asks,
    // but never longer than the answer time: a router that drops NAT-PMP silently
    // would keep the library resending for about two minutes.
    int Ask(int sent, natpmpresp_t& response) {
        if (sent < 0)
            return sent;
        const auto deadline = Clock::now() + FOptions.AnswerTime;
        for (;;) {
            timeval timeout{};
            getnatpmprequesttimeout(&FNatPmp, &timeout);
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            if (left.count() <= 0)
                return NATPMP_TRYAGAIN;
            // Sleeps until the library's next resend or the deadline, whichever is nearer: a
            // resend due in 250 ms with 100 ms left gives 100. An overdue resend can make this
            // zero or negative; the 1 ms floor below keeps poll from spinning or, on a negative
            // value, waiting without end.
            const long wait =
                std::min<long>(left.count(), timeout.tv_sec * 1000 + timeout.tv_usec / 1000);
            pollfd socket{FNatPmp.s, POLLIN, 0};
            ::poll(&socket, 1, static_cast<int>(std::max(wait, 1L)));
            // Called even when poll timed out, since this call also does the resending.
            const int result = readnatpmpresponseorretry(&FNatPmp, &response);
            if (result != NATPMP_TRYAGAIN)
                return result;
        }
    }

    TGatewayOptions FOptions;
    natpmp_t FNatPmp{};
    bool FOpen = false;
};

} // namespace

std::unique_ptr<TGateway> FindNatPmpGateway(const TGatewayOptions& options,
                                            TPortMapProblem& problem) {
    auto gateway = std::make_unique<TNatPmpGateway>(options);
    if (!gateway->Open(problem))
        return nullptr;
    // A router that speaks NAT-PMP tells its external address; one that does not
    // answer is no gateway of ours.
    if (gateway->ExternalAddress(problem).empty())
        return nullptr;
    return gateway;
}
