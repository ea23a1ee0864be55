#pragma once

#include "ConnectionInfo.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

class TReceiveGate;

// One connection's record, in two roles with distinct instances:
// - a factory entry: Info, the object bound to the connection (BoundObject), whether the
//   record owns it, and Origin, which tells what kind of object it is;
// - the receive state that travels with a transport: Info, the text received and not
//   yet cut into messages (Buffer, touched only by the one thread that reads the
//   connection), the close request (set from any thread) and the gate that holds reading
//   back while too many of the connection's messages wait for delivery.
class TBrisvaneConnectionObject {
public:
    explicit TBrisvaneConnectionObject(bool ownsObject = false) : OwnsObject(ownsObject) {}
    // Destroys the bound object when the record owns it.
    ~TBrisvaneConnectionObject() { Unbind(); }
    TBrisvaneConnectionObject(const TBrisvaneConnectionObject&) = delete;
    TBrisvaneConnectionObject& operator=(const TBrisvaneConnectionObject&) = delete;

    void SetInfo(const TConnectionInfo& info) { Info = info; }

    // Binds object; with OwnsObject set the record destroys it as a T.
    template <typename T> void Bind(T* object) {
        Unbind();
        BoundObject = object;
        if (OwnsObject && object)
            FDestroy = [](void* p) { delete static_cast<T*>(p); };
    }
    template <typename T> T* BoundAs() const { return static_cast<T*>(BoundObject); }

    TConnectionInfo Info;
    const bool OwnsObject;
    void* BoundObject = nullptr;
    std::uint8_t Origin = TConnectionInfo::OriginAccepted;
    std::string Buffer;
    std::atomic<bool> CloseRequested{false};
    std::shared_ptr<TReceiveGate> Gate;

private:
    void Unbind() {
        if (FDestroy)
            FDestroy(BoundObject);
        FDestroy = nullptr;
        BoundObject = nullptr;
    }

    void (*FDestroy)(void*) = nullptr;
};
