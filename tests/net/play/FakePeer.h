#pragma once

// A scripted peer for the game connection: a plain TCP socket on 127.0.0.1 that writes
// and reads the framed game messages from its own table below, so that the program's
// side is checked against the bytes, not against its own encoder.

#include "support/EngineTestSupport.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <deque>
#include <string>

// The game message as the peer writes it: 2576 bytes, little-endian.
//
//   | offset | width | field     |
//   |--------|-------|-----------|
//   |      0 |     4 | magic 1   |   0x7BF5E70A
//   |      4 |     4 | magic 2   |   0x7501457A
//   |      8 |     4 | version   |
//   |     12 |     1 | command   |
//   |     16 |     4 | sequence  |
//   |     24 |     8 | sender    |
//   |     32 |     4 | board size|
//   |     36 |     4 | handicap  |
//   |     40 |     8 | komi      |
//   |     48 |     1 | rule      |
//   | 49..55 |     7 | extension | read as raw bytes; a peer of old writes 0 there
//   |   1203 |     8 | point x, y|
//   |   1211 |     1 | colour    |
//   |   1212 |     4 | number    |
//   |   1216 |     1 | flag      |
//   |   1488 |  1024 | text      |
struct TPeerMessage {
    std::uint32_t Magic1 = 0x7BF5E70A;
    std::uint32_t Magic2 = 0x7501457A;
    std::int32_t Version = 1;
    std::uint8_t Command = 0;
    std::int32_t Sequence = 0;
    std::int64_t Sender = 0;
    std::uint32_t BoardSize = 0;
    std::uint32_t Handicap = 0;
    double Komi = 0;
    std::uint8_t Rule = 0;
    std::string Extension = std::string(7, '\0'); // bytes 49..55
    std::int32_t X = 0, Y = 0;
    std::uint8_t Colour = 0;
    std::int32_t Number = 0;
    std::uint8_t Flag = 0;
    std::string Text;

    std::string Bytes() const {
        std::string b(2576, '\0');
        Put(b, 0, Magic1);
        Put(b, 4, Magic2);
        Put(b, 8, Version);
        b[12] = static_cast<char>(Command);
        Put(b, 16, Sequence);
        Put(b, 24, Sender);
        Put(b, 32, BoardSize);
        Put(b, 36, Handicap);
        Put(b, 40, Komi);
        b[48] = static_cast<char>(Rule);
        b.replace(49, 7, Extension.substr(0, 7));
        Put(b, 1203, X);
        Put(b, 1207, Y);
        b[1211] = static_cast<char>(Colour);
        Put(b, 1212, Number);
        b[1216] = static_cast<char>(Flag);
        b.replace(1488, std::min<std::size_t>(Text.size(), 1024), Text.substr(0, 1024));
        return b;
    }
    static TPeerMessage Read(const std::string& b) {
        TPeerMessage m;
        m.Magic1 = Get<std::uint32_t>(b, 0);
        m.Magic2 = Get<std::uint32_t>(b, 4);
        m.Version = Get<std::int32_t>(b, 8);
        m.Command = static_cast<std::uint8_t>(b[12]);
        m.Sequence = Get<std::int32_t>(b, 16);
        m.Sender = Get<std::int64_t>(b, 24);
        m.BoardSize = Get<std::uint32_t>(b, 32);
        m.Handicap = Get<std::uint32_t>(b, 36);
        m.Komi = Get<double>(b, 40);
        m.Rule = static_cast<std::uint8_t>(b[48]);
        m.Extension = b.substr(49, 7);
        m.X = Get<std::int32_t>(b, 1203);
        m.Y = Get<std::int32_t>(b, 1207);
        m.Colour = static_cast<std::uint8_t>(b[1211]);
        m.Number = Get<std::int32_t>(b, 1212);
        m.Flag = static_cast<std::uint8_t>(b[1216]);
        m.Text = std::string(b.c_str() + 1488, strnlen(b.c_str() + 1488, 1024));
        return m;
    }

private:
    template <typename T> static void Put(std::string& b, std::size_t at, T v) {
        std::memcpy(&b[at], &v, sizeof v); // the test machines are little-endian
    }
    template <typename T> static T Get(const std::string& b, std::size_t at) {
        T v;
        std::memcpy(&v, b.data() + at, sizeof v);
        return v;
    }
};

class TFakePeer {
public:
    static constexpr char Marker[] = "BRISVANE-COMMUNICATION-VANTOR-V100";

    ~TFakePeer() { Close(); }

    bool Connect(int port) {
        Close(); // a fresh connection starts from nothing
        FSequence = 0;
        FClosed = false;
        FBuffer.clear();
        FMessages.clear();
        FFd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0); // engines must not inherit it
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<std::uint16_t>(port));
        inet_pton(AF_INET, "127.0.0.1", &address.sin_addr);
        if (connect(FFd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
            return false;
        fcntl(FFd, F_SETFL, fcntl(FFd, F_GETFL) | O_NONBLOCK);
        return true;
    }
    // Takes over a connection accepted from the program.
    void Adopt(int fd) {
        Close();
        FSequence = 0;
        FClosed = false;
        FBuffer.clear();
        FMessages.clear();
        FFd = fd;
        fcntl(FFd, F_SETFL, fcntl(FFd, F_GETFL) | O_NONBLOCK);
    }
    void Close() {
        if (FFd >= 0)
            close(FFd);
        FFd = -1;
    }

    void SendRaw(const std::string& bytes) {
        std::size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n = send(FFd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
            if (n <= 0)
                return;
            done += static_cast<std::size_t>(n);
        }
    }
    // One message in one frame, numbered as the program numbers its own.
    void Send(TPeerMessage m) {
        m.Sequence = ++FSequence;
        SendBytes(m.Bytes());
    }
    void SendBytes(const std::string& bytes) {
        static const char digits[] = "0123456789ABCDEF";
        std::string frame = std::string(Marker) + "{";
        for (unsigned char c : bytes) {
            frame += digits[c >> 4];
            frame += digits[c & 15];
        }
        SendRaw(frame + "}\r\n");
    }

    // Waits (serving the program's events) for the next message; false when none came.
    bool Next(TPeerMessage& m, int milliseconds = 5000) {
        if (!WaitUntil([&] { return Pump(), !FMessages.empty() || FClosed; }, milliseconds) ||
            FMessages.empty())
            return false;
        m = TPeerMessage::Read(FMessages.front());
        FMessages.pop_front();
        return true;
    }
    // Waits for the next message with the command, skipping others.
    bool NextOf(std::uint8_t command, TPeerMessage& m, int milliseconds = 5000) {
        while (Next(m, milliseconds))
            if (m.Command == command)
                return true;
        return false;
    }
    // Waits until the program has closed the connection.
    bool WaitClosed(int milliseconds = 5000) {
        return WaitUntil([&] { return Pump(), FClosed; }, milliseconds);
    }
    bool Closed() {
        Pump();
        return FClosed;
    }
    std::size_t Waiting() {
        Pump();
        return FMessages.size();
    }

private:
    void Pump() {
        if (FFd < 0 || FClosed)
            return;
        char chunk[8192];
        for (;;) {
            const ssize_t n = recv(FFd, chunk, sizeof chunk, 0);
            if (n == 0) {
                FClosed = true;
                break;
            }
            if (n < 0)
                break;
            FBuffer.append(chunk, static_cast<std::size_t>(n));
        }
        for (;;) {
            const auto open = FBuffer.find('{');
            const auto close = FBuffer.find('}');
            if (open == std::string::npos || close == std::string::npos || close < open)
                break;
            const std::string hex = FBuffer.substr(open + 1, close - open - 1);
            FBuffer.erase(0, close + 1);
            std::string bytes;
            for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
                bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
            if (bytes.size() >= 2576)
                FMessages.push_back(bytes);
        }
    }

    int FFd = -1;
    int FSequence = 0;
    bool FClosed = false;
    std::string FBuffer;
    std::deque<std::string> FMessages;
};

// A listening socket on 127.0.0.1 on a port the system chooses, for the program to invite.
class TFakeListener {
public:
    TFakeListener() {
        FFd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        inet_pton(AF_INET, "127.0.0.1", &address.sin_addr);
        socklen_t size = sizeof address;
        if (bind(FFd, reinterpret_cast<sockaddr*>(&address), size) != 0 || listen(FFd, 4) != 0 ||
            getsockname(FFd, reinterpret_cast<sockaddr*>(&address), &size) != 0)
            return;
        Port = ntohs(address.sin_port);
        fcntl(FFd, F_SETFL, fcntl(FFd, F_GETFL) | O_NONBLOCK);
    }
    ~TFakeListener() {
        if (FFd >= 0)
            close(FFd);
    }
    TFakeListener(const TFakeListener&) = delete;
    TFakeListener& operator=(const TFakeListener&) = delete;

    int Port = 0;

    // Waits (serving the program's events) for the program's connection.
    bool Accept(TFakePeer& peer, int milliseconds = 5000) {
        int fd = -1;
        if (!WaitUntil(
                [&] {
                    fd = accept4(FFd, nullptr, nullptr, SOCK_CLOEXEC);
                    return fd >= 0;
                },
                milliseconds))
            return false;
        peer.Adopt(fd);
        return true;
    }

private:
    int FFd = -1;
};
