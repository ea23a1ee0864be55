// The peer list fed from outside: directory replies and the datagram messages of other
// peers. Whatever comes, the list keeps only peers with a dotted IPv4 address and a
// real port, one per address (programs on this machine, 127.0.0.1, one per address and
// port), no more than its bound, none dated later than now, and
// nothing is ever sent anywhere else, nor more often to one address than the bound
// allows.
#include "FuzzInput.h"

#include "net/play/directoryReply.h"
#include "net/play/peersManager.h"
#include "settings/Config.h"

#include <cstdlib>
#include <map>
#include <set>
#include <unistd.h>

namespace {

std::string SettingsFolder;
std::string SettingsFile;

void RemoveSettingsFolder() {
    unlink(SettingsFile.c_str());
    rmdir(SettingsFolder.c_str());
}

// Stands in for the datagram endpoint: sends nothing, counts what is handed over.
class TCountingLink : public TDatagramLink {
public:
    bool Bind(int) override { return true; }
    int Send(const std::string& text, const std::string& host, int port) override {
        FUZZ_CHECK(IsDottedIPv4(host));
        FUZZ_CHECK(port > 0 && port <= 65535);
        ++PerAddress[host];
        // As the endpoint does: empty and over-long texts are refused.
        return text.empty() || text.size() > 512 ? -1 : 1;
    }
    std::map<std::string, int> PerAddress;
};

constexpr const char* Senders[] = {"127.0.0.1", "127.0.0.2", "127.0.1.9", "127.3.2.1"};

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    char folder[] = "/tmp/kestrun-fuzz-peers-XXXXXX";
    if (!mkdtemp(folder))
        std::abort();
    SettingsFolder = folder;
    SettingsFile = SettingsFolder + "/peers.ini";
    std::atexit(RemoveSettingsFolder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    TFuzzInput input(data, size);
    unlink(SettingsFile.c_str()); // each run starts from no saved peers
    auto owned = std::make_unique<TCountingLink>();
    TCountingLink& link = *owned;
    double now = 46000.5;
    TPeersManager manager(1976, 1, SettingsFile, std::move(owned), [&] { return now; });
    manager.OnRequestUrl = [](TPeersManager*, const std::string&) {};
    manager.SetOwnPort(1976);

    while (!input.Empty()) {
        const std::uint8_t step = input.Byte();
        const char* sender = Senders[(step >> 4) & 3];
        switch (step & 7) {
        case 0: // a directory reply, its items enciphered by the harness unless raw
            if (step & 0x80) {
                manager.ParseDirectoryReply(input.Field());
            } else {
                std::string body;
                for (int i = input.Byte() % 4; i >= 0; --i)
                    body += "x" + DirectoryReplyItem(manager.Cipher().EncipherText(input.Field()));
                manager.ParseDirectoryReply(body);
            }
            break;
        case 1: // a datagram text from a peer
            manager.HandleMessage(input.Field(), sender, 1000 + (step >> 6));
            break;
        case 2: // an answer from a peer that was asked
            manager.HandleMessage("Q", sender, 1976);
            manager.DiscoverStep();
            manager.HandleMessage("R" + input.Field(), sender, 1976);
            break;
        case 3:
            manager.Tick();
            break;
        case 4:
            manager.SetOwnAddress(step & 0x80 ? "8.8.4.4" : "127.0.0.1");
            break;
        case 5:
            now += input.Byte() / 86400.0;
            link.PerAddress.clear();
            break;
        case 6:
            manager.Prune();
            break;
        case 7:
            manager.AddPeer(input.Field());
            break;
        }
        std::set<std::string> addresses;
        FUZZ_CHECK(manager.PeerCount() <= TPeersManager::MaxActivePeers);
        for (int i = 0; i < manager.PeerCount(); ++i) {
            const TPeer& peer = *manager.PeerAt(i);
            FUZZ_CHECK(peer.LastSeen <= now); // no other clock keeps a peer young
            FUZZ_CHECK(IsDottedIPv4(peer.Address));
            FUZZ_CHECK(peer.Port > 0 && peer.Port <= 65535);
            const std::string key = peer.Address == "127.0.0.1"
                                        ? peer.Address + ":" + std::to_string(peer.Port)
                                        : peer.Address;
            FUZZ_CHECK(addresses.insert(key).second);
        }
        for (const auto& [address, count] : link.PerAddress)
            FUZZ_CHECK(count <= TPeersManager::MaxDatagramsPerAddressPerSecond);
        FUZZ_CHECK(manager.Notes.size() <= TPeersManager::MaxNotes);
    }
    return 0;
}
