/*
 * Passes texts between the link interface and the endpoint it owns.
 */
#include "DatagramAdapter.h"

#include <stdexcept>

TDatagramAdapter::TDatagramAdapter() {
    // The handler captures this, so the adapter must stay at its address while FEndpoint can raise
    // events.
    FEndpoint.OnReceiveText = [this](TSmartUDP*, const std::string& text,
                                     const std::string& address,
                                     int port) { OnReceiveText(this, text, address, port); };
    // Packages have no counterpart in the link interface and are dropped here.
    FEndpoint.OnReceivePackage = [](TSmartUDP*, const TActiveDataPackage&) {};
}

bool TDatagramAdapter::Bind(int port) {
    try {
        FEndpoint.SetPort(port);
        // An exception from either step becomes false, so callers need no handler of their own.
        FEndpoint.SetActive(true);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

int TDatagramAdapter::Send(const std::string& text, const std::string& host, int port) {
    return FEndpoint.Send(text, host, port);
}

int TDatagramAdapter::SendToStranger(const std::string& text, const std::string& host, int port) {
    return FEndpoint.Send(text, host, port, TSmartUDP::TPriority::Low);
}

std::unique_ptr<TDatagramLink> MakeDatagramEndpoint() {
    return std::make_unique<TDatagramAdapter>();
}
