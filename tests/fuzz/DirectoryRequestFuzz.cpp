// A directory request from a stranger: the request target as it comes off the wire,
// read into path and query and answered by the directory with its table in memory.
// Nothing it sends can make the directory list an entry that a program would not take,
// and a peer the directory takes keeps the name bytes it announced.
#include "FuzzInput.h"

#include "Directory.h"
#include "HttpQuery.h"
#include "MemoryPeerStore.h"
#include "net/play/directoryReply.h"
#include "net/play/directoryRequest.h"
#include "net/play/peerInfo.h"
#include "util/MyDES.h"
#include "util/uHexEncode.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    TFuzzInput input(data, size);
    const std::string target = input.Rest();

    static TMemoryPeerStore store(64);
    static TDirectory directory({}, store);
    static TVantorDES cipher(DefaultPeerKey);

    const THttpTarget read = ReadHttpTarget(target);
    TDirectoryRequest request;
    if (const auto tag = read.Query.find(RequestTagName); tag != read.Query.end())
        request.Tag = tag->second;
    const auto info = read.Query.find(PeerInfoName);
    if (info != read.Query.end())
        request.PeerInfo = info->second;
    request.Source = "127.0.0.1";

    std::optional<TAnnouncedPeer> announced;
    if (request.PeerInfo)
        announced = directory.ReadAnnouncement(*request.PeerInfo, request.Source);
    const std::string body = directory.Answer(request);
    for (const std::string& item : DirectoryReplyItems(body)) {
        const std::string text = cipher.DecipherText(item);
        FUZZ_CHECK(!text.empty() && text.size() <= MaxPeerTextLength);
        const TPeer peer = ReadPeerText(text);
        FUZZ_CHECK(IsDottedIPv4(peer.Address));
        FUZZ_CHECK(peer.Port >= 1 && peer.Port <= 65535);
    }
    if (announced) {
        const std::string text = TDirectory::ListedPeerText(*announced, {});
        FUZZ_CHECK(THexEncoder().Decode(text.substr(0, text.find('/'))) == announced->Name);
    }
    return 0;
}
