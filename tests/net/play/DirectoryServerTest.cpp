// The peer directory fetched from a test server on 127.0.0.1 through a web game
// manager on the real connection service.
#include "ProgramFixture.h"

#include "net/play/ServiceAdapter.h"
#include "net/play/directoryReply.h"

#include <httplib.h>

#include <gtest/gtest.h>

#include <mutex>
#include <thread>

namespace {

// Builds the plain text of one directory entry; the caller enciphers it before it goes into the
// page.
std::string PeerText(const std::string& address, int port) {
    TPeer peer;
    peer.Name = "n";
    peer.Address = address;
    peer.Port = port;
    return peer.ToText();
}

} // namespace

TEST(DirectoryServer, TheDirectoryIsFetchedAndItsPeersAdded) {
    TVantorDES cipher("Q2MWRT59607XPV3A");
    std::string body = "<html><body>\n";
    for (int i = 1; i <= 2; ++i)
        body += DirectoryReplyItem(
                    cipher.EncipherText(PeerText("127.0.4." + std::to_string(i), 1976))) +
                "<br>\n";
    // Bracketed like an entry but holding no enciphered peer: the count of two expected below
    // leaves no room for it.
    body += "[ short ]</body></html>";

    httplib::Server server;
    std::vector<std::string> queries;
    // Guards queries, which the handler fills on a server thread while the test polls its size.
    std::mutex lock;
    server.Get("/peers", [&](const httplib::Request& request, httplib::Response& response) {
        std::lock_guard guard(lock);
        std::string query;
        // The parameters come sorted by key, not in the order sent, so the expected strings below
        // have a fixed order.
        for (const auto& [key, value] : request.params)
            query += key + "=" + value + ";";
        queries.push_back(query);
        response.set_content(body, "text/html");
    });
    // Bound before the thread starts, so the port is known when the directory address is built.
    const int httpPort = server.bind_to_any_port("127.0.0.1");
    std::thread serving([&] { server.listen_after_bind(); });

    {
        TProgram program("Ann", std::make_unique<TServiceAdapter>(), 24976);
        TPeersManager& peers = program.Web->Peers();
        peers.DirectoryServers = {"http://127.0.0.1:" + std::to_string(httpPort) + "/peers"};
        peers.Tick();
        ASSERT_TRUE(WaitUntil([&] { return peers.PeerCount() == 2; }, 10000));
        // Index 1 is the second entry, made with i = 2, so page order is kept.
        EXPECT_EQ(peers.PeerAt(1)->Address, "127.0.4.2");
        EXPECT_EQ(peers.OwnAddress(), "127.0.0.1");
        // A directory on this machine reaches the program: it is announced there next.
        ASSERT_TRUE(WaitUntil(
            [&] {
                std::lock_guard guard(lock);
                return queries.size() == 2;
            },
            10000));
    }
    // Makes listen_after_bind return, without which the join would wait forever. After the join,
    // queries can be read without the lock.
    server.stop();
    serving.join();
    ASSERT_EQ(queries.size(), 2u);
    EXPECT_EQ(queries[0], "6A0B018EBC4307E00D59871951F07070=56FD4E32B3387BF2CC61E9FFC9FB3149;");
    // Only the start is compared; a mismatch prints the whole query.
    EXPECT_TRUE(queries[1].starts_with(
        "6A0B018EBC4307E00D59871951F07070=56FD4E32B3387BF2CC61E9FFC9FB3149;peerinfo=3"))
        << queries[1];
}
