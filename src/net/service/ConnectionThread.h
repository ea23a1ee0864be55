#pragma once

#include "ThreadSet.h"

#include "platform/TcpSocket.h"

#include <chrono>
#include <cstddef>
#include <string_view>

// The thread of one TCP connection, accepted or opened: it waits on its socket and its
// wake descriptor, hands every chunk that arrives to Received, writes what SendText could
// not write at once, and closes the connection when the far side does, when CloseWanted
// says so, or when it is told to stop. It holds its socket rather than being one.
class TConnectionThread : public TEndingThread {
public:
    static constexpr std::size_t ReadChunkBytes = 16384;
    // How long a close waits for the far side to take our last bytes and close too; a
    // peer of ours or a browser closes at once when it sees our end.
    static constexpr std::chrono::milliseconds CloseLinger{250};

    // Any thread. Queues bytes behind those written before; nothing once closed.
    void SendText(std::string_view bytes);

protected:
    // Serves the connection until it ends, then closes it.
    void Serve();

    // Asked before every wait, on the connection's thread.
    virtual bool CloseWanted() = 0;
    // The longest wait before CloseWanted may change by itself; -1: only when woken.
    virtual int WaitLimitMs() { return -1; }
    virtual bool ReadPaused() = 0;
    virtual void Received(const char* data, std::size_t size) = 0;

    Platform::TTcpSocket FSocket;

private:
    char FChunk[ReadChunkBytes];
};
