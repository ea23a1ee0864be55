#pragma once

#include <functional>
#include <utility>

namespace Platform {

// A single-subscriber event: one handler, the sender first among its arguments by
// convention. Raising an unassigned event does nothing. The handler is copied before
// it runs, so a handler may reassign the event or free the sender's owner safely as
// long as it does not touch the sender afterwards.
template <typename... Args> class TEvent {
public:
    using THandler = std::function<void(Args...)>;

    TEvent& operator=(THandler handler) {
        FHandler = std::move(handler);
        return *this;
    }
    explicit operator bool() const { return static_cast<bool>(FHandler); }

    void operator()(Args... args) const {
        if (!FHandler)
            return;
        THandler handler = FHandler;
        handler(std::forward<Args>(args)...);
    }

private:
    THandler FHandler;
};

} // namespace Platform
