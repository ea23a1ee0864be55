#include "Quennel.h"

#include "DES.h"

#include <cstdlib>

// A null handle is refused rather than dereferenced: _FreeDES does nothing, the others
// report failure and touch no buffer.

CDES* _CreateDES(void) {
    return CDES::Create(std::malloc);
}

int32_t _FreeDES(CDES* handle) {
    CDES::Free(handle);
    return 0;
}

int32_t _SetKey(CDES* handle, const char* keyText) {
    if (handle)
        handle->SetKey(keyText);
    return 0;
}

int32_t _Encrypte(CDES* handle, void* buffer, uint32_t length) {
    if (!handle || (!buffer && length != 0))
        return 0;
    return handle->Encrypt(buffer, length);
}

int32_t _Decrypte(CDES* handle, void* buffer, uint32_t length) {
    if (!handle || (!buffer && length != 0))
        return 0;
    return handle->Decrypt(buffer, length);
}
