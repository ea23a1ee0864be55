#include "ServiceLink.h"

// Until the framed TCP service is linked in, a manager made without a service has none.
std::unique_ptr<TServiceLink> MakeConnectionService() {
    return nullptr;
}
