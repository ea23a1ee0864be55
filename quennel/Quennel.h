#pragma once

// The five exports of libquennel.so: DES in ECB mode on whole 8-byte blocks, each
// buffer enciphered or deciphered in place. A handle comes from _CreateDES and stays
// the caller's until _FreeDES; buffers always stay the caller's.

#include <stdint.h>

#ifdef __cplusplus
class CDES;
extern "C" {
#else
typedef struct CDES CDES;
#endif

#if defined(QUENNEL_BUILDING)
#define QUENNEL_API __attribute__((visibility("default")))
#else
#define QUENNEL_API
#endif

// A new cipher keyed with the library's default key text; null when out of memory.
QUENNEL_API CDES* _CreateDES(void);
// Always 0. A null handle does nothing.
QUENNEL_API int32_t _FreeDES(CDES* handle);
// Always 0. Only the first 8 characters of the NUL-terminated text reach the key.
QUENNEL_API int32_t _SetKey(CDES* handle, const char* keyText);
// 1 on success; 0, with the buffer untouched, when length is not a multiple of 8 or the
// cipher could not be set up. Length 0 succeeds.
QUENNEL_API int32_t _Encrypte(CDES* handle, void* buffer, uint32_t length);
QUENNEL_API int32_t _Decrypte(CDES* handle, void* buffer, uint32_t length);

#ifdef __cplusplus
}
#endif
