#include "DatagramLink.h"

// Until the checksummed endpoint is linked in, a manager made without a link has none.
std::unique_ptr<TDatagramLink> MakeDatagramEndpoint() {
    return nullptr;
}
