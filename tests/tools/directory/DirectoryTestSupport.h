#pragma once

// What the directory tests share: a real redis-server of their own, a clock they set,
// and a client that speaks to the directory as a Kestrun program does.

#include "Directory.h"
#include "net/play/directoryReply.h"
#include "net/play/directoryRequest.h"
#include "net/play/peerInfo.h"
#include "settings/Config.h"
#include "util/MyDES.h"
#include "util/uHexEncode.h"

#include <QTemporaryDir>

#include <hiredis.h>
#include <httplib.h>

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <csignal>
#include <netinet/in.h>
#include <spawn.h>
#include <string>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

// A loopback port that was free a moment ago.
inline int FreeLoopbackPort() {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    socklen_t length = sizeof(address);
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    close(fd);
    return ntohs(address.sin_port);
}

// A loopback port that refuses connections for as long as this lives: bound but not
// listening, so no other test can start a server on it meanwhile.
class TRefusingLoopbackPort {
public:
    TRefusingLoopbackPort() : FFd(socket(AF_INET, SOCK_STREAM, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(FFd, reinterpret_cast<sockaddr*>(&address), sizeof(address));
        socklen_t length = sizeof(address);
        getsockname(FFd, reinterpret_cast<sockaddr*>(&address), &length);
        FPort = ntohs(address.sin_port);
    }
    ~TRefusingLoopbackPort() { close(FFd); }
    TRefusingLoopbackPort(const TRefusingLoopbackPort&) = delete;
    TRefusingLoopbackPort& operator=(const TRefusingLoopbackPort&) = delete;
    int Port() const { return FPort; }

private:
    int FFd;
    int FPort = 0;
};

// A redis-server on a free loopback port, keeping nothing on disk, stopped at the end.
class TRedisServer {
public:
    TRedisServer() {
        for (int attempt = 0; attempt < 5 && !FReady; ++attempt) {
            FPort = FreeLoopbackPort();
            Spawn();
            FReady = WaitUntilAnswering();
            if (!FReady)
                Stop();
        }
    }
    ~TRedisServer() { Stop(); }
    TRedisServer(const TRedisServer&) = delete;
    TRedisServer& operator=(const TRedisServer&) = delete;

    bool Ready() const { return FReady; }
    int Port() const { return FPort; }

    // One command's reply as text (integers in decimal), or "(error)".
    std::string Ask(const std::vector<std::string>& arguments) const {
        redisContext* context = redisConnect("127.0.0.1", FPort);
        std::string answer = "(error)";
        if (context && !context->err) {
            std::vector<const char*> values;
            std::vector<size_t> lengths;
            for (const std::string& argument : arguments) {
                values.push_back(argument.data());
                lengths.push_back(argument.size());
            }
            auto* reply = static_cast<redisReply*>(redisCommandArgv(
                context, static_cast<int>(values.size()), values.data(), lengths.data()));
            if (reply && reply->type == REDIS_REPLY_INTEGER)
                answer = std::to_string(reply->integer);
            else if (reply &&
                     (reply->type == REDIS_REPLY_STRING || reply->type == REDIS_REPLY_STATUS))
                answer.assign(reply->str, reply->len);
            else if (reply && reply->type == REDIS_REPLY_NIL)
                answer = "(nil)";
            if (reply)
                freeReplyObject(reply);
        }
        if (context)
            redisFree(context);
        return answer;
    }

private:
    void Spawn() {
        const std::string port = std::to_string(FPort);
        const std::string folder = FFolder.path().toStdString();
        std::vector<std::string> arguments{"/usr/bin/redis-server",
                                           "--port",
                                           port,
                                           "--bind",
                                           "127.0.0.1",
                                           "--save",
                                           "",
                                           "--appendonly",
                                           "no",
                                           "--dir",
                                           folder,
                                           "--logfile",
                                           folder + "/redis.log"};
        std::vector<char*> argv;
        for (std::string& argument : arguments)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        if (posix_spawn(&FPid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
            FPid = 0;
    }

    bool WaitUntilAnswering() const {
        for (int i = 0; i < 500 && FPid > 0; ++i) {
            if (waitpid(FPid, nullptr, WNOHANG) == FPid)
                return false; // it ended: the port was taken meanwhile
            if (Ask({"PING"}) == "PONG")
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

    void Stop() {
        if (FPid > 0) {
            kill(FPid, SIGTERM);
            waitpid(FPid, nullptr, 0);
            FPid = 0;
        }
    }

    QTemporaryDir FFolder;
    pid_t FPid = 0;
    int FPort = 0;
    bool FReady = false;
};

// A clock the test moves by hand.
class TTestClock {
public:
    TTestClock() : FNow(std::chrono::system_clock::now().time_since_epoch().count()) {}

    TDirectoryTime Now() const { return TDirectoryTime(TDirectoryTime::duration(FNow.load())); }
    void Advance(std::chrono::system_clock::duration step) { FNow += step.count(); }
    TDirectoryClock AsClock() {
        return [this] { return Now(); };
    }

private:
    std::atomic<TDirectoryTime::rep> FNow;
};

// A peer as a test writes it.
inline TPeer MakePeer(const std::string& name, int rank, const std::string& address, int port) {
    TPeer peer;
    peer.Name = name;
    peer.Rank = rank;
    peer.Address = address;
    peer.Port = port;
    return peer;
}

// The path and query of a directory request, built as a Kestrun program builds it.
inline std::string DirectoryPath(const std::string& announcement = {}) {
    std::string path = "/";
    if (!announcement.empty())
        path += "?peerinfo=" + announcement;
    return path + (announcement.empty() ? "?" : "&") + RequestTagName + "=" + DirectoryRequestTag;
}

inline std::string Announcement(const TPeer& peer, const std::string& key = DefaultPeerKey) {
    TVantorDES cipher(key);
    return "3" + cipher.EncipherText(peer.ToText());
}

// The peers of a reply body, read as a Kestrun program reads them.
inline std::vector<TPeer> ReadReply(const std::string& body) {
    TVantorDES cipher(DefaultPeerKey);
    std::vector<TPeer> peers;
    for (const std::string& item : DirectoryReplyItems(body))
        peers.push_back(ReadPeerText(cipher.DecipherText(item)));
    return peers;
}

// The name bytes of each peer of a reply body, as they travel (before any program
// decodes them for showing).
inline std::vector<std::string> ListedNameBytes(const std::string& body) {
    TVantorDES cipher(DefaultPeerKey);
    std::vector<std::string> names;
    for (const std::string& item : DirectoryReplyItems(body)) {
        const std::string text = cipher.DecipherText(item);
        names.push_back(THexEncoder().Decode(text.substr(0, text.find('/'))));
    }
    return names;
}

// An announcement whose name is given as bytes, not as text of this system.
inline std::string AnnouncementWithNameBytes(const std::string& nameBytes,
                                             const std::string& address, int port) {
    TVantorDES cipher(DefaultPeerKey);
    return "3" + cipher.EncipherText(THexEncoder().Encode(nameBytes) + "/1/" + address + "/" +
                                     std::to_string(port) + "/46000.5");
}

inline std::vector<std::string> Addresses(const std::vector<TPeer>& peers) {
    std::vector<std::string> addresses;
    for (const TPeer& peer : peers)
        addresses.push_back(peer.Address);
    return addresses;
}
