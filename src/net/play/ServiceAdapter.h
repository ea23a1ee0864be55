#pragma once

#include "ServiceLink.h"
#include "net/service/SimpleBrisvaneManager.h"

// The framed TCP connection service as the web game manager's service link.
class TServiceAdapter : public TServiceLink {
public:
    explicit TServiceAdapter(TServiceOptions options = {});

    void OpenServer(int firstPort, int extraTries) override;
    int ServerPort() const override { return FService->ServerPort(); }
    void Connect(const std::string& host, int port) override;
    void Send(const TLinkInfo& info, const std::string& message) override;
    void DisconnectById(std::int32_t id) override;
    bool IsOpen(std::int32_t id) const override { return FService && FService->IsOpen(id); }
    void HttpGet(const std::string& url) override;
    // Destroying the service ends its threads; it raises no events on the way.
    void Stop() override { FService.reset(); }

    TSimpleBrisvaneManager* Service() { return FService.get(); }

private:
    std::unique_ptr<TSimpleBrisvaneManager> FService;
};
