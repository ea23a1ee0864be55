#pragma once

#include <cstddef>
#include <deque>
#include <optional>
#include <utility>

// The order of a conversation with an engine: one request in flight, the others waiting
// in turn. The GTP client keeps its commands in one; the scripted engine of the tests
// keeps its answers in one, so that both follow the same rules.
template <typename TRequest> class TRequestQueue {
public:
    // Appends a request; it goes into flight at once when none is.
    void Push(TRequest request) {
        FWaiting.push_back(std::move(request));
        TakeNext();
    }
    // True when no request waits (one may still be in flight).
    bool Idle() const { return FWaiting.empty(); }
    bool Busy() const { return FInFlight.has_value(); }
    // Every request not answered yet, the one in flight included.
    std::size_t Count() const { return FWaiting.size() + (FInFlight ? 1 : 0); }
    // The request in flight; only while Busy.
    TRequest& InFlight() { return *FInFlight; }
    const TRequest& InFlight() const { return *FInFlight; }
    // The request in flight was answered: the next waiting one goes into flight.
    // Returns true when one did.
    bool Finish() {
        FInFlight.reset();
        return TakeNext();
    }
    // A new game in the engine: what waits is dropped; the request in flight has been
    // written already and is still answered.
    void DropWaiting() { FWaiting.clear(); }
    // A hint is asked only when nothing waits: the waiting commands would change the
    // position it is asked for.
    bool AcceptsHint() const { return Idle(); }
    // Holds what is pushed from now on until Release (a client before its engine runs).
    void Hold() { FHeld = true; }
    bool Release() {
        FHeld = false;
        return TakeNext();
    }

private:
    bool TakeNext() {
        if (FHeld || FInFlight || FWaiting.empty())
            return false;
        FInFlight.emplace(std::move(FWaiting.front()));
        FWaiting.pop_front();
        return true;
    }

    std::deque<TRequest> FWaiting;
    std::optional<TRequest> FInFlight;
    bool FHeld = false;
};
