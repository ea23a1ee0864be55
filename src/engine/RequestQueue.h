#pragma once

#include <cstddef>
#include <deque>
#include <utility>

// The order of a conversation with an engine: one request in flight, the others waiting
// in turn. The GTP client keeps its commands in one; the scripted engine of the tests
// keeps its answers in one, so that both follow the same rules.
//
// A request may also be sent ahead (TakeAhead): it goes into flight behind the ones
// already there, and the answers come back in the order they went. InFlight is always
// the one answered next.
template <typename TRequest> class TRequestQueue {
public:
    // Appends a request; it goes into flight at once when none is.
    void Push(TRequest request) {
        FWaiting.push_back(std::move(request));
        TakeNext();
    }
    // True when no request waits (one may still be in flight).
    bool Idle() const { return FWaiting.empty(); }
    bool Busy() const { return !FInFlight.empty(); }
    // Every request not answered yet, those in flight included.
    std::size_t Count() const { return FWaiting.size() + FInFlight.size(); }
    // Requests in flight: the one answered next and those sent ahead of its answer.
    std::size_t InFlightCount() const { return FInFlight.size(); }
    // The request in flight that is answered next; only while Busy.
    TRequest& InFlight() { return FInFlight.front(); }
    const TRequest& InFlight() const { return FInFlight.front(); }
    // The request that went into flight last; only while Busy.
    TRequest& LastInFlight() { return FInFlight.back(); }
    // The first waiting request, if any (not while held).
    const TRequest* NextWaiting() const {
        return FHeld || FWaiting.empty() ? nullptr : &FWaiting.front();
    }
    // The request in flight was answered: the next one sent ahead is answered next, or
    // else the next waiting one goes into flight. Returns true when one went into flight
    // from the waiting ones.
    bool Finish() {
        FInFlight.pop_front();
        return TakeNext();
    }
    // Sends the first waiting request ahead, behind those in flight, without waiting for
    // their answers; false when none waits, none is in flight, or the queue is held.
    bool TakeAhead() {
        if (FHeld || FInFlight.empty() || FWaiting.empty())
            return false;
        FInFlight.push_back(std::move(FWaiting.front()));
        FWaiting.pop_front();
        return true;
    }
    // A new game in the engine: what waits is dropped; the requests in flight have been
    // written already and are still answered.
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
        if (FHeld || !FInFlight.empty() || FWaiting.empty())
            return false;
        FInFlight.push_back(std::move(FWaiting.front()));
        FWaiting.pop_front();
        return true;
    }

    std::deque<TRequest> FWaiting;
    std::deque<TRequest> FInFlight; // front: answered next
    bool FHeld = false;
};
