/*
 * Fetches one URL through libcurl on the client's own thread and reports the outcome on the main
 * thread. Run calls Fetch, which drives an easy handle inside a multi handle, gathers the body
 * through CollectBody and fills the result and address fields. Run then raises OnDone or OnError
 * through Synchronize. The fields are written before that call and the thread waits in it, so
 * handlers read them without a lock.
 */
#include "HttpClient.h"

#include "CurlLibrary.h"
#include "ProbePage.h"
#include "platform/MainThread.h"
#include "platform/TextTrim.h"

#include <memory>

namespace {

// unique_ptr calls its deleter only for a non-null handle, and such a handle exists only if
// CurlLibrary gave a table, so neither deleter checks for nullptr.
struct TEasyCleanup {
    void operator()(CURL* easy) const { CurlLibrary()->EasyCleanup(easy); }
};
struct TMultiCleanup {
    void operator()(CURLM* multi) const { CurlLibrary()->MultiCleanup(multi); }
};

struct TBodySink {
    std::string* Body;
    std::size_t Limit;
};

std::size_t CollectBody(char* data, std::size_t size, std::size_t count, void* user) {
    auto* sink = static_cast<TBodySink*>(user);
    const std::size_t n = size * count;
    // Tested before appending, so the body never exceeds the limit. With a limit of 1048576 and
    // 1048000 bytes held, a chunk of 1000 is refused whole, while one of 576 still fits.
    if (sink->Body->size() + n > sink->Limit)
        return 0; // makes libcurl fail the request
    sink->Body->append(data, n);
    return n;
}

} // namespace

TThreadHttpClient::TThreadHttpClient(std::string url, THttpLimits limits)
    : FUrl(std::move(url)), FLimits(limits) {
    // libcurl is opened and set up here, on the thread that makes the client (the main
    // thread for the first one), before this client's request runs.
    CurlLibrary();
}

// The thread is joined here, while the members that Run and Fetch use still exist.
TThreadHttpClient::~TThreadHttpClient() {
    Terminate();
    WaitFor();
}

void TThreadHttpClient::Run() {
    FResultText.clear();
    bool ok = false;
    try {
        ok = Fetch();
    } catch (...) {
        ok = false;
    }
    // A client stopped during the fetch raises neither event, even if its answer was already
    // complete.
    if (Terminated())
        return;
    try {
        Platform::TMainThread::Synchronize([&] {
            if (ok)
                OnDone(this, FResultText);
            else
                OnError(this);
        });
    } catch (...) {
        // A failing handler is the handler's business; the request is over either way.
    }
}

bool TThreadHttpClient::Fetch() {
    const TCurlLibrary* curl = CurlLibrary();
    if (!curl)
        return false;
    std::unique_ptr<CURL, TEasyCleanup> easy(curl->EasyInit());
    std::unique_ptr<CURLM, TMultiCleanup> multi(curl->MultiInit());
    if (!easy || !multi)
        return false;
    CURL* e = easy.get();
    TBodySink sink{&FBody, FLimits.MaxBodyBytes};
    FBody.clear();
    curl->EasySetopt(e, CURLOPT_URL, FUrl.c_str());
    curl->EasySetopt(e, CURLOPT_HTTPGET, 1L);
    // Keeps libcurl from using signals for its timeouts, which would affect the whole process and
    // not just this thread.
    curl->EasySetopt(e, CURLOPT_NOSIGNAL, 1L);
    curl->EasySetopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    if (FLimits.IPv4Only)
        curl->EasySetopt(e, CURLOPT_IPRESOLVE, CURL_IPRESOLVE_V4);
    curl->EasySetopt(e, CURLOPT_CONNECTTIMEOUT_MS,
                     static_cast<long>(FLimits.ConnectTimeout.count()));
    curl->EasySetopt(e, CURLOPT_TIMEOUT_MS, static_cast<long>(FLimits.TotalTimeout.count()));
    curl->EasySetopt(e, CURLOPT_WRITEFUNCTION, &CollectBody);
    curl->EasySetopt(e, CURLOPT_WRITEDATA, &sink);

    // The multi interface lets the request wait on its sockets and the wake descriptor
    // together, so that stopping the client ends the request at once.
    if (curl->MultiAddHandle(multi.get(), e) != CURLM_OK)
        return false;
    // Starts at 1 so that a stop before the first MultiPerform is not mistaken for a finished
    // transfer; success below requires 0.
    int running = 1;
    while (!Terminated()) {
        if (curl->MultiPerform(multi.get(), &running) != CURLM_OK)
            break;
        if (running == 0)
            break;
        curl_waitfd wake{WakeFd(), CURL_WAIT_POLLIN, 0};
        if (curl->MultiPoll(multi.get(), &wake, 1, 1000, nullptr) != CURLM_OK)
            break;
        // Without clearing, the descriptor would stay readable and each later poll would return at
        // once.
        if (wake.revents != 0)
            ClearWake();
    }
    // Stays a failure unless libcurl reports this handle as done.
    CURLcode result = CURLE_ABORTED_BY_CALLBACK;
    int left = 0;
    while (CURLMsg* message = curl->MultiInfoRead(multi.get(), &left))
        if (message->msg == CURLMSG_DONE && message->easy_handle == e)
            result = message->data.result;
    long status = 0;
    curl->EasyGetinfo(e, CURLINFO_RESPONSE_CODE, &status);
    // A status of 0 means no HTTP response arrived. A 302 counts as success and delivers its own
    // body; a 404 does not.
    const bool ok = running == 0 && result == CURLE_OK && status > 0 && status < 400;
    if (ok) {
        char* ip = nullptr;
        long port = 0;
        // The address text belongs to the easy handle, so it is copied before the handle is
        // cleaned up.
        if (curl->EasyGetinfo(e, CURLINFO_LOCAL_IP, &ip) == CURLE_OK && ip)
            FLocalIP = ip;
        if (curl->EasyGetinfo(e, CURLINFO_LOCAL_PORT, &port) == CURLE_OK)
            FLocalPort = static_cast<int>(port);
        ip = nullptr;
        if (curl->EasyGetinfo(e, CURLINFO_PRIMARY_IP, &ip) == CURLE_OK && ip)
            FPeerIP = ip;
        if (curl->EasyGetinfo(e, CURLINFO_PRIMARY_PORT, &port) == CURLE_OK)
            FPeerPort = static_cast<int>(port);
        FResultText = Platform::TrimBlanks(FBody);
    }
    // Detached first, because an easy handle should leave its multi handle before either is
    // cleaned up.
    curl->MultiRemoveHandle(multi.get(), e);
    FBody.clear();
    return ok;
}
