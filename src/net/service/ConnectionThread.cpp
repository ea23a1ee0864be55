#include "ConnectionThread.h"

#include <poll.h>

#include <cerrno>

void TConnectionThread::SendText(std::string_view bytes) {
    if (FSocket.Write(bytes) && FSocket.HasPending())
        Wake(); // the socket is full for now: the thread sends the rest when it has room
}

void TConnectionThread::Serve() {
    bool farSideClosed = false;
    while (!Terminated() && !CloseWanted()) {
        const bool reading = !ReadPaused();
        const bool writing = FSocket.HasPending();
        pollfd fds[2] = {{WakeFd(), POLLIN, 0},
                         {FSocket.Fd(),
                          static_cast<short>((reading ? POLLIN : 0) | (writing ? POLLOUT : 0)), 0}};
        // Everything else that changes what this loop waits for signals WakeFd.
        if (poll(fds, 2, WaitLimitMs()) < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        if (fds[0].revents != 0)
            ClearWake();
        const short events = fds[1].revents;
        if ((events & POLLOUT) != 0 && !FSocket.FlushPending())
            break;
        // A hang-up or an error is read even while reading is paused, so that it ends
        // the loop instead of waking it again and again.
        if ((events & (POLLIN | POLLHUP | POLLERR)) == 0)
            continue;
        const long n = FSocket.Read(FChunk, sizeof FChunk);
        if (n > 0) {
            Received(FChunk, static_cast<std::size_t>(n));
        } else if (n != Platform::TTcpSocket::NothingYet) {
            farSideClosed = true;
            break;
        }
    }
    if (farSideClosed || Terminated()) {
        FSocket.Close();
    } else {
        FSocket.CloseGracefully(CloseLinger, WakeFd(), [this] {
            ClearWake();
            return Terminated();
        });
    }
}
