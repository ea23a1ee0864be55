#pragma once

#include "ThreadSet.h"

#include "platform/Event.h"

#include <chrono>
#include <cstddef>
#include <string>

// Bounds of one HTTP request: a server that never answers costs a thread for a while,
// not for ever, and an endless answer costs bounded memory.
struct THttpLimits {
    std::chrono::milliseconds ConnectTimeout{10000};
    std::chrono::milliseconds TotalTimeout{30000};
    std::size_t MaxBodyBytes = 1048576;
    // Over IPv4 only: the local address a directory sees is then one a peer text can
    // carry (peer texts hold dotted IPv4 addresses), also on a dual-stack host.
    bool IPv4Only = true;
};

// One HTTP GET in a thread of its own. On success (an answer with a status below 400
// within the limits) OnDone gets the body trimmed of blanks and control characters; on
// any failure OnError is raised instead. Both run on the main thread while the request's
// thread waits, once per request; neither is raised when the client is stopped first.
// Only http and https addresses are fetched, and redirections are not followed.
class TThreadHttpClient : public TEndingThread {
public:
    explicit TThreadHttpClient(std::string url, THttpLimits limits = {});
    ~TThreadHttpClient() override;

    const std::string& Url() const { return FUrl; }
    const std::string& ResultText() const { return FResultText; }
    // The ends of the connection that carried the answer, valid in OnDone.
    const std::string& LocalIP() const { return FLocalIP; }
    int LocalPort() const { return FLocalPort; }
    const std::string& PeerIP() const { return FPeerIP; }
    int PeerPort() const { return FPeerPort; }

    Platform::TEvent<TThreadHttpClient*, const std::string& /*Text*/> OnDone;
    Platform::TEvent<TThreadHttpClient*> OnError;

protected:
    void Run() override;

private:
    // The request itself: true with FResultText set on success.
    bool Fetch();

    std::string FUrl;
    THttpLimits FLimits;
    std::string FBody;
    std::string FResultText;
    std::string FLocalIP, FPeerIP;
    int FLocalPort = 0, FPeerPort = 0;
};
