/*
 * Tests HTTP GET at two levels: through the service's HttpGet, where an answer becomes a result
 * event and a failure stays quiet, and through TThreadHttpClient, which raises OnDone or OnError.
 * Canned servers on loopback fix the status, the body or the silence that a request meets.
 * TServiceEvents and TRequestRun collect the events, and the tests wait for a count before
 * comparing contents. Where a failure raises nothing, the number of running threads shows that the
 * request is over.
 */
#include "ServiceTestSupport.h"

#include "net/service/HttpClient.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

namespace {

using namespace std::chrono_literals;
using TClock = std::chrono::steady_clock;

TEST(HttpResult, CarriesIdZeroTheUrlTheTrimmedTextAndTheLocalAddressUsed) {
    // White space of several kinds stands around the text, with a blank line at the end, to show
    // that trimming goes past the first line break.
    TCannedHttpServer server(
        TCannedHttpServer::Response(200, "OK", " \r\n\t192.0.2.7|Peer|1976\r\n \r\n"));
    TSimpleBrisvaneManager service;
    TServiceEvents events;
    events.Attach(service);
    const std::string url = server.Url("/peers.php?name=a%20b&ver=3");
    service.HttpGet(url);
    ASSERT_TRUE(WaitUntil([&] { return events.HttpResults.size() == 1; }));
    const auto& result = events.HttpResults[0];
    // The URL comes back exactly as it was passed in, with %20 still encoded, so a caller can
    // match a result to its request by comparing texts.
    EXPECT_EQ(result.Url, url);
    EXPECT_EQ(result.Text, "192.0.2.7|Peer|1976");
    EXPECT_EQ(result.Info.ID, 0);
    EXPECT_EQ(result.Info.Origin, 0);
    EXPECT_EQ(result.Info.LocalIP, "127.0.0.1");
    EXPECT_GT(result.Info.LocalPort, 0);
    EXPECT_EQ(result.Info.PeerIP, "127.0.0.1");
    EXPECT_EQ(result.Info.PeerPort, server.Port());
    EXPECT_TRUE(events.AllOnMainThread);
}

// Every failure raises nothing at the service, and the request's thread ends within its
// time-out.
TEST(HttpResult, FailedRequestsRaiseNothingAndEnd) {
    // Bound once to get a port number, then closed so that connecting to it is refused.
    const int closed = ListenOn(0);
    const int refusedPort = PortOf(closed);
    close(closed);
    TCannedHttpServer missing(TCannedHttpServer::Response(404, "Not Found", "no such page"));
    TCannedHttpServer broken(TCannedHttpServer::Response(500, "Oops", "error"));
    TCannedHttpServer silent("", true);
    // The body is 4096 bytes against the limit of 1024 set below, so a good status alone doesn't
    // make a result.
    TCannedHttpServer endless(TCannedHttpServer::Response(200, "OK", std::string(4096, 'z')));
    TCannedHttpServer garbage("this is not HTTP at all\r\n\r\n");
    struct TCase {
        const char* Name;
        std::string Url;
    } cases[] = {
        {"NotFound", missing.Url("/peers")},
        {"ServerError", broken.Url()},
        {"Refused", "http://127.0.0.1:" + std::to_string(refusedPort) + "/"},
        {"NeverAnswers", silent.Url()},
        {"BodyOverTheLimit", endless.Url()},
        {"NotHttp", garbage.Url()},
        {"OtherScheme", "file:///etc/hostname"},
        {"NotAUrl", "::::"},
    };
    TServiceOptions options;
    // Short enough that the server that never answers costs half a second, well inside the 3
    // seconds allowed for each case.
    options.Http.TotalTimeout = 500ms;
    options.Http.MaxBodyBytes = 1024;
    TSimpleBrisvaneManager service(options);
    TServiceEvents events;
    events.Attach(service);
    // Counted after the servers and the service are set up, so whatever threads they run belong to
    // the baseline and only a request's thread can exceed it.
    const int threads = RunningThreads();
    for (const TCase& c : cases) {
        const auto start = TClock::now();
        service.HttpGet(c.Url);
        // No event marks a failure here, so the return to the baseline is the sign that the
        // request has ended. It also keeps the cases from overlapping.
        EXPECT_TRUE(WaitUntil([&] { return RunningThreads() == threads; })) << c.Name;
        EXPECT_LT(TClock::now() - start, 3s) << c.Name;
    }
    EXPECT_TRUE(events.HttpResults.empty());
    // The silent server did get its request, so that case ended while waiting for an answer and
    // not while connecting.
    EXPECT_EQ(silent.Requests(), 1);
}

// Text is set by OnDone alone, so it stays empty after an error.
struct TRequestRun {
    int Done = 0, Errors = 0;
    std::string Text;
    bool OnMainThread = true;
    void Attach(TThreadHttpClient& client) {
        client.OnDone = [this](TThreadHttpClient*, const std::string& text) {
            OnMainThread = OnMainThread && Platform::TMainThread::IsMainThread();
            ++Done;
            Text = text;
        };
        client.OnError = [this](TThreadHttpClient*) {
            OnMainThread = OnMainThread && Platform::TMainThread::IsMainThread();
            ++Errors;
        };
    }
};

TEST(ThreadHttpClient, RaisesDoneOrErrorOnceByTheAnswersStatus) {
    struct TCase {
        int Status;
        std::string Body;
        bool Done;
        // Empty both for a good answer without a body and for an error, which is why Done is
        // compared as well.
        std::string Text;
    } cases[] = {
        {200, "\r\n  list  \r\n", true, "list"},
        {200, "", true, ""},
        {302, "moved", true, "moved"}, // below 400, and not followed
        {404, "missing", false, ""},
        {503, "busy", false, ""},
    };
    for (const TCase& c : cases) {
        TCannedHttpServer server(TCannedHttpServer::Response(c.Status, "Status", c.Body));
        TThreadHttpClient client(server.Url());
        TRequestRun run;
        run.Attach(client);
        client.Start();
        ASSERT_TRUE(WaitUntil([&] { return run.Done + run.Errors == 1; })) << c.Status;
        // Waiting for the end before the exact counts are checked lets a second event, raised
        // after the first, still be noticed.
        ASSERT_TRUE(WaitUntil([&] { return client.Ended(); }));
        EXPECT_EQ(run.Done, c.Done ? 1 : 0) << c.Status;
        EXPECT_EQ(run.Errors, c.Done ? 0 : 1) << c.Status;
        EXPECT_EQ(run.Text, c.Text) << c.Status;
        EXPECT_TRUE(run.OnMainThread);
        // One request per case: the 302 isn't followed and the 503 isn't tried again.
        EXPECT_EQ(server.Requests(), 1);
    }
}

TEST(ThreadHttpClient, StoppingAWaitingRequestEndsItAtOnceWithoutEvents) {
    TCannedHttpServer silent("", true);
    auto client = std::make_unique<TThreadHttpClient>(silent.Url());
    TRequestRun run;
    run.Attach(*client);
    client->Start();
    // The request must have reached the server first; otherwise the client could be destroyed
    // before it had anything to wait for.
    ASSERT_TRUE(WaitUntil([&] { return silent.Requests() == 1; }));
    const auto start = TClock::now();
    // Destroying the client is what stops the request, and the time it takes is measured.
    client.reset();
    EXPECT_LT(TClock::now() - start, 500ms);
    EXPECT_EQ(run.Done + run.Errors, 0);
}

// Directory requests go over IPv4 only, so that the local address they report is one a
// peer text can carry: an address that only IPv6 reaches is not asked at all.
TEST(ThreadHttpClient, RequestsGoOverIPv4Only) {
    // Non-blocking, so that the accept at the end returns at once when nobody has connected.
    const int listener = socket(AF_INET6, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    sockaddr_in6 address{};
    address.sin6_family = AF_INET6;
    address.sin6_addr = in6addr_loopback;
    if (listener < 0 ||
        bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(listener, 4) != 0) {
        // The socket may exist even though bind or listen failed, and only then is there something
        // to close.
        if (listener >= 0)
            close(listener);
        GTEST_SKIP() << "no IPv6 loopback here";
    }
    socklen_t size = sizeof address;
    // The address was bound with port 0, so the port the system chose has to be read back for the
    // URL.
    getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size);
    const std::string url = "http://[::1]:" + std::to_string(ntohs(address.sin6_port)) + "/";

    TThreadHttpClient client(url);
    TRequestRun run;
    run.Attach(client);
    client.Start();
    ASSERT_TRUE(WaitUntil([&] { return run.Done + run.Errors == 1; }));
    EXPECT_EQ(run.Errors, 1);
    // A connection made over IPv6 would be waiting in the listener's queue by now, so a failing
    // accept shows that none was tried, beyond the error event itself.
    const int accepted = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    EXPECT_LT(accepted, 0);
    if (accepted >= 0)
        close(accepted);
    close(listener);
}

} // namespace
