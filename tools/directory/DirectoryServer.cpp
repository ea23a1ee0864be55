/*
 * Serves HTTP with Boost.Asio. Accept takes a connection, Admit counts it, and a TSession then
 * goes round from Read through Arrived, Answered, Write and Written back to Read until the client
 * or an error ends it. Handlers are found by path; slow ones run in a pool of their own and hand
 * their answer back to the session's strand. Routes have no lock, so they are set before Run or
 * Start, and Bind comes before these too. Sessions refer to TImpl without owning it, so it has to
 * outlive them.
 */
#include "DirectoryServer.h"

#include "ReachabilityProbe.h"
#include "RefusalLog.h"
#include "net/play/reachability.h"

#include <boost/asio/dispatch.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/strand.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include <boost/asio/thread_pool.hpp>

#include <atomic>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <vector>

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;

namespace {

constexpr int ListenBacklog = 1024;
constexpr std::chrono::seconds WriteTimeout{10};

std::string PlainAddress(const asio::ip::address& address) {
    if (address.is_v6() && address.to_v6().is_v4_mapped())
        return asio::ip::make_address_v4(asio::ip::v4_mapped, address.to_v6()).to_string();
    return address.to_string();
}

} // namespace

struct TDirectoryServer::TImpl {
    // Comes before Io, whose constructor argument is read from it.
    TServerSettings Settings;
    TRefusalLog* Log;
    THttpHandler Fallback;
    std::map<std::string, THttpHandler> Routes;
    std::set<std::string> SlowRoutes;
    TReachabilityProbe Probe;

    // Open connections, in all and by source address.
    mutable std::mutex CountLock;
    std::size_t Open = 0;
    std::map<std::string, std::size_t> OpenBySource;

    // Declared after what the sessions use, so that sessions still queued in it are
    // freed while that still exists.
    asio::io_context Io;
    tcp::acceptor Acceptor{Io};
    std::vector<std::thread> Threads;
    // Where slow routes' handlers run. Last, so that it is gone (and the sessions its
    // work holds with it) while the counts and the context still exist.
    std::unique_ptr<asio::thread_pool> SlowPool;

    TImpl(TServerSettings settings, TRefusalLog* log, THttpHandler fallback)
        : Settings(std::move(settings)), Log(log), Fallback(std::move(fallback)),
          Io(static_cast<int>(std::max<std::size_t>(Settings.Threads, 1))) {}

    void Refused(const char* kind) {
        if (Log)
            Log->Note(kind);
    }

    // A connection from source may open: counted until Leave.
    bool Admit(const std::string& source) {
        std::lock_guard lock(CountLock);
        if (Open >= Settings.MaxConnections) {
            // Noted with CountLock held, so the log must not ask for the connection count.
            Refused("too many connections");
            return false;
        }
        // This may make a new entry with 0, but 0 is below any limit in force, so the entry is
        // counted up to 1 and no empty one stays behind.
        std::size_t& fromSource = OpenBySource[source];
        if (Settings.MaxPerSource > 0 && fromSource >= Settings.MaxPerSource) {
            Refused("too many connections from one address");
            return false;
        }
        ++fromSource;
        ++Open;
        return true;
    }

    // Needs one Admit before it with the same source text. The entry goes at zero, so the map
    // holds only addresses with open connections.
    void Leave(const std::string& source) {
        std::lock_guard lock(CountLock);
        --Open;
        const auto found = OpenBySource.find(source);
        if (found != OpenBySource.end() && --found->second == 0)
            OpenBySource.erase(found);
    }

    // Called from several threads at once without a lock, so handlers must bear that. The path
    // must match exactly.
    THttpAnswer Answer(const THttpRequest& request) const {
        const auto route = Routes.find(request.Target.Path);
        return route != Routes.end() ? route->second(request) : Fallback(request);
    }

    bool IsSlow(const std::string& path) const { return SlowRoutes.count(path) != 0; }

    void Accept();
};

namespace {

// One connection: reads a request within the deadline, answers it, and reads the next
// while the client keeps the connection.
class TSession : public std::enable_shared_from_this<TSession> {
public:
    TSession(tcp::socket socket, std::string source, TDirectoryServer::TImpl& server)
        : FStream(std::move(socket)), FSource(std::move(source)), FServer(server) {}
    // A pending step holds the session through self. When a step starts no other, the last hold
    // goes, the socket closes and the place is given back here.
    ~TSession() { FServer.Leave(FSource); }

    void Start() {
        asio::dispatch(FStream.get_executor(), [self = shared_from_this()] { self->Read(); });
    }

private:
    void Read() {
        // A Beast parser serves for one message, so each request gets a fresh one.
        FParser.emplace();
        FParser->header_limit(TDirectoryServer::MaxHeaderBytes);
        FParser->body_limit(0);
        // One deadline for the whole read: bytes trickling in do not extend it, and the wait for a
        // next request counts too.
        FStream.expires_after(std::chrono::seconds(FServer.Settings.RequestSeconds));
        http::async_read(FStream, FBuffer, *FParser,
                         [self = shared_from_this()](beast::error_code error, std::size_t) {
                             self->Arrived(error);
                         });
    }

    void Arrived(beast::error_code error) {
        if (error) {
            Failed(error);
            return;
        }
        const auto& request = FParser->get();
        FResponse = {};
        FResponse.version(request.version());
        // Follows the version, which decides how keep-alive is written in the header.
        FResponse.keep_alive(request.keep_alive());
        FResponse.set(http::field::content_type, "text/plain");
        if (request.method() != http::verb::get && request.method() != http::verb::head) {
            FResponse.result(http::status::method_not_allowed);
            FResponse.set(http::field::allow, "GET, HEAD");
        } else {
            THttpRequest asked;
            asked.Target = ReadHttpTarget(std::string(request.target()));
            asked.Source = FSource;
            // HEAD runs the same handler, so an announcement sent that way is remembered too; only
            // the body is left out.
            const bool withBody = request.method() == http::verb::get;
            if (FServer.IsSlow(asked.Target.Path) && FServer.SlowPool) {
                // Answered apart; the connection waits for it without holding a thread.
                asio::post(*FServer.SlowPool, [self = shared_from_this(), asked, withBody] {
                    THttpAnswer answer = self->FServer.Answer(asked);
                    // Back to the session's strand, since FResponse and FStream are used there.
                    asio::post(self->FStream.get_executor(),
                               [self, answer = std::move(answer), withBody]() mutable {
                                   self->Answered(std::move(answer), withBody);
                               });
                });
                return;
            }
            Answered(FServer.Answer(asked), withBody);
            return;
        }
        ++FRequests;
        Write();
    }

    void Answered(THttpAnswer answer, bool withBody) {
        FResponse.result(static_cast<unsigned>(answer.Status));
        if (withBody)
            FResponse.body() = std::move(answer.Body);
        ++FRequests;
        Write();
    }

    void Failed(beast::error_code error) {
        // Returning without a new step closes the connection. A client that hung up between
        // requests and a server that stops are no refusals, so nothing is noted.
        if (error == http::error::end_of_stream || error == asio::error::operation_aborted)
            return;
        if (error == beast::error::timeout) {
            // A kept-alive connection that goes quiet is only closed; one that sent part of
            // a request, or never sent one, held the server up.
            if (FRequests == 0 || FParser->got_some())
                FServer.Refused("request not complete in time");
            return;
        }
        if (error == http::error::header_limit) {
            FServer.Refused("request too large");
            FResponse = {};
            // The request was not parsed to its end, so the version is set by hand. The rest of it
            // may still be on its way and could be read as a new request, so the connection is not
            // kept.
            FResponse.version(11);
            FResponse.result(http::status::uri_too_long);
            FResponse.keep_alive(false);
            Write();
            return;
        }
        if (error == http::error::body_limit) {
            FServer.Refused("request with a body");
            return;
        }
        // bad_target only lends its category: other HTTP parse errors count as malformed too,
        // while socket errors such as a reset go unnoted.
        if (error.category() == http::make_error_code(http::error::bad_target).category())
            FServer.Refused("malformed request");
    }

    void Write() {
        FResponse.prepare_payload();
        FStream.expires_after(WriteTimeout);
        http::async_write(FStream, FResponse,
                          [self = shared_from_this()](beast::error_code error, std::size_t) {
                              self->Written(error);
                          });
    }

    void Written(beast::error_code error) {
        if (error)
            return;
        if (!FResponse.keep_alive()) {
            beast::error_code ignored;
            FStream.socket().shutdown(tcp::socket::shutdown_send, ignored);
            return;
        }
        Read();
    }

    beast::tcp_stream FStream;
    std::string FSource;
    TDirectoryServer::TImpl& FServer;
    // Kept from request to request: bytes of a next request that came along with this one wait
    // here.
    beast::flat_buffer FBuffer{TDirectoryServer::MaxHeaderBytes};
    std::optional<http::request_parser<http::empty_body>> FParser;
    http::response<http::string_body> FResponse;
    long FRequests = 0;
};

} // namespace

void TDirectoryServer::TImpl::Accept() {
    // Each socket gets its own strand, so a session's steps do not overlap although several
    // threads may run Io.
    Acceptor.async_accept(
        asio::make_strand(Io), [this](beast::error_code error, tcp::socket socket) {
            if (error == asio::error::operation_aborted || !Acceptor.is_open())
                return;
            if (!error) {
                beast::error_code ignored;
                const std::string source = PlainAddress(socket.remote_endpoint(ignored).address());
                socket.set_option(tcp::no_delay(true), ignored);
                // A connection that is not admitted closes without a reply when socket goes out of
                // scope.
                if (Admit(source))
                    std::make_shared<TSession>(std::move(socket), source, *this)->Start();
            }
            // Out of descriptors and the like: keep accepting; the rest wait in the backlog.
            Accept();
        });
}

// directory is held by reference and must outlive the server. Requests it refuses also get status
// 200, with an empty body.
TDirectoryServer::TDirectoryServer(TDirectory& directory, TServerSettings settings,
                                   TRefusalLog* log)
    : TDirectoryServer(
          [&directory](const THttpRequest& request) {
              TDirectoryRequest asked;
              const auto& query = request.Target.Query;
              if (const auto tag = query.find(RequestTagName); tag != query.end())
                  asked.Tag = tag->second;
              if (const auto info = query.find(PeerInfoName); info != query.end())
                  asked.PeerInfo = info->second;
              asked.Source = request.Source;
              return THttpAnswer{200, directory.Answer(asked)};
          },
          std::move(settings), log) {
    // Only ever the asker's own address is probed.
    RouteSlow(ReachabilityPath, [impl = FImpl.get()](const THttpRequest& request) {
        const auto port = request.Target.Query.find("port");
        return THttpAnswer{
            200,
            impl->Probe.Answer(PlainSourceAddress(request.Source),
                               port != request.Target.Query.end() ? port->second : std::string())};
    });
}

TDirectoryServer::TDirectoryServer(THttpHandler fallback, TServerSettings settings,
                                   TRefusalLog* log)
    : FImpl(std::make_unique<TImpl>(std::move(settings), log, std::move(fallback))) {}

TDirectoryServer::~TDirectoryServer() {
    // Must come before the members go: destroying a joinable std::thread ends the program.
    Stop();
}

void TDirectoryServer::Route(const std::string& path, THttpHandler handler) {
    FImpl->Routes[path] = std::move(handler);
}

void TDirectoryServer::RouteSlow(const std::string& path, THttpHandler handler) {
    Route(path, std::move(handler));
    FImpl->SlowRoutes.insert(path);
    if (!FImpl->SlowPool)
        FImpl->SlowPool = std::make_unique<asio::thread_pool>(SlowThreads);
}

// Gives the port in use, or -1. With port 0 the system picks one, which local_endpoint then tells.
// Host must be a numeric address, since make_address looks up no names.
int TDirectoryServer::Bind() {
    beast::error_code error;
    const asio::ip::address address = asio::ip::make_address(FImpl->Settings.Host, error);
    if (error)
        return -1;
    const tcp::endpoint endpoint(address, static_cast<unsigned short>(FImpl->Settings.Port));
    tcp::acceptor& acceptor = FImpl->Acceptor;
    acceptor.open(endpoint.protocol(), error);
    if (!error)
        acceptor.set_option(asio::socket_base::reuse_address(true), error);
    if (!error)
        acceptor.bind(endpoint, error);
    if (!error)
        acceptor.listen(ListenBacklog, error);
    if (error) {
        beast::error_code ignored;
        // Run checks is_open, so a half set up acceptor must not stay open.
        acceptor.close(ignored);
        return -1;
    }
    return acceptor.local_endpoint().port();
}

// Blocks until Stop. The calling thread is one of the workers: with Threads at 4, three more are
// started. Returns at once without a successful Bind.
void TDirectoryServer::Run() {
    if (!FImpl->Acceptor.is_open())
        return;
    FImpl->Accept();
    const std::size_t threads = std::max<std::size_t>(FImpl->Settings.Threads, 1);
    for (std::size_t i = 1; i < threads; ++i)
        FImpl->Threads.emplace_back([this] { FImpl->Io.run(); });
    FImpl->Io.run();
    for (std::thread& thread : FImpl->Threads)
        thread.join();
    FImpl->Threads.clear();
}

void TDirectoryServer::Start() {
    FThread = std::thread([this] { Run(); });
}

// Waits for the thread of Start; whoever called Run directly waits for that call to return. Must
// not be called from a handler, which would wait for its own thread. Nothing restarts Io, so a
// stopped server stays stopped.
void TDirectoryServer::Stop() {
    // Stopping before Run begins makes Run return at once.
    FImpl->Io.stop();
    if (FThread.joinable())
        FThread.join();
    // Answers still being worked out go nowhere now.
    if (FImpl->SlowPool) {
        // Drops handlers still queued; join then waits for those already running, which use FImpl.
        FImpl->SlowPool->stop();
        FImpl->SlowPool->join();
    }
}

std::size_t TDirectoryServer::ConnectionCount() const {
    std::lock_guard lock(FImpl->CountLock);
    return FImpl->Open;
}
