#pragma once

namespace Platform {

// A file descriptor that becomes readable when Signal() is called, so that a worker
// waiting in poll() on its pipe or socket also wakes when the main thread queues work.
class TWakeEvent {
public:
    TWakeEvent();
    ~TWakeEvent();
    TWakeEvent(const TWakeEvent&) = delete;
    TWakeEvent& operator=(const TWakeEvent&) = delete;

    int Fd() const { return FFd; }
    void Signal();
    // Consumes pending signals; call after poll() reported the descriptor readable.
    void Clear();

private:
    int FFd;
};

} // namespace Platform
