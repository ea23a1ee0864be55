// SPDX-License-Identifier: GPL-3.0-or-later
// A relay answer from outside: every server read has an address of its own form (never a
// name), a port, and credentials of printable characters; at most RelayServersMaximum
// are read, and what a directory writes of them reads back the same.
#include "FuzzInput.h"

#include "net/play/meetingPoint.h"

#include <arpa/inet.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    TFuzzInput input(data, size);
    const std::string body = input.Rest();
    const std::vector<TRelayServer> servers = RelayAnswerServers(body);
    FUZZ_CHECK(servers.size() <= RelayServersMaximum);
    std::string written;
    for (const TRelayServer& server : servers) {
        in_addr v4{};
        in6_addr v6{};
        FUZZ_CHECK(inet_pton(AF_INET, server.Address.c_str(), &v4) == 1 ||
                   inet_pton(AF_INET6, server.Address.c_str(), &v6) == 1);
        FUZZ_CHECK(server.Port >= 1 && server.Port <= 65535);
        if (server.Kind == TRelayServer::Turn)
            for (const std::string* text : {&server.Username, &server.Password}) {
                FUZZ_CHECK(!text->empty());
                for (const char c : *text)
                    FUZZ_CHECK(c >= 0x21 && c <= 0x7E);
            }
        written += RelayAnswerLine(server);
    }
    FUZZ_CHECK(RelayAnswerServers(written) == servers);
    return 0;
}
