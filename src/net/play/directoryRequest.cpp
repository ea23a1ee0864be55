/*
 * Assembles request URLs by plain concatenation, with no percent-encoding, so the arguments must
 * already be fit for a query.
 */
#include "directoryRequest.h"

#include "directoryReply.h"

std::string PeerKeyOrDefault(const std::string& configured) {
    return configured.empty() ? DefaultPeerKey : configured;
}

std::string DirectoryAnnouncementUrl(const std::string& directory,
                                     const std::string& encipheredPeerText) {
    if (encipheredPeerText.empty())
        return directory;
    // Opens the query itself, so TaggedRequestUrl applied afterwards finds the "?" and joins with
    // "&".
    return directory + "?" + PeerInfoName + "=" + DirectoryItemForm + encipheredPeerText;
}

std::string TaggedRequestUrl(const std::string& url, const std::string& tag) {
    return url + (url.find('?') != std::string::npos ? "&" : "?") + RequestTagName + "=" + tag;
}
