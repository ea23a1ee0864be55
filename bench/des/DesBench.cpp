// Enciphers the same 1 MiB with Quennel's _Encrypte and with OpenSSL's DES in ECB mode
// in one run, and prints both rates, their ratio, and what keying and creating cost.
// Each figure is the best of several passes, so that a busy machine disturbs it less.
#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/des.h>

#include <Quennel.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <random>
#include <vector>

namespace {

using TClock = std::chrono::steady_clock;

constexpr std::uint32_t BufferSize = 1 << 20;
constexpr int Passes = 30;

// Best time of one call of job, in seconds.
double BestSeconds(const std::function<void()>& job, int passes = Passes) {
    double best = 1e30;
    for (int pass = 0; pass < passes; ++pass) {
        const auto start = TClock::now();
        job();
        const std::chrono::duration<double> elapsed = TClock::now() - start;
        if (elapsed.count() < best)
            best = elapsed.count();
    }
    return best;
}

} // namespace

int main() {
    std::vector<std::uint8_t> data(BufferSize);
    std::mt19937_64 random(1);
    for (auto& byte : data)
        byte = static_cast<std::uint8_t>(random());

    const char* keyText = "19-76/08";
    CDES* des = _CreateDES();
    _SetKey(des, keyText);
    // The same DES key as Quennel derives from this text (no character of it has the
    // 0x40 bit, so the key is just the doubled characters): both sides do the same work.
    DES_cblock key;
    for (int i = 0; i < 8; ++i)
        key[i] = static_cast<unsigned char>(keyText[i] << 1);
    DES_key_schedule schedule;
    DES_set_key_unchecked(&key, &schedule);

    const auto quennelPass = [&] { _Encrypte(des, data.data(), BufferSize); };
    const auto opensslPass = [&] {
        for (std::uint32_t offset = 0; offset < BufferSize; offset += 8) {
            auto* block = reinterpret_cast<DES_cblock*>(data.data() + offset);
            DES_ecb_encrypt(block, block, &schedule, DES_ENCRYPT);
        }
    };
    // The two sides take turns pass by pass, so that a change in the machine's load
    // falls on both alike.
    double quennel = 1e30;
    double openssl = 1e30;
    for (int pass = 0; pass < Passes; ++pass) {
        quennel = std::min(quennel, BestSeconds(quennelPass, 1));
        openssl = std::min(openssl, BestSeconds(opensslPass, 1));
    }

    // Check that both really computed DES with the same key on this buffer.
    std::vector<std::uint8_t> check(data.begin(), data.begin() + 64);
    std::vector<std::uint8_t> expected = check;
    _Encrypte(des, check.data(), 64);
    for (int offset = 0; offset < 64; offset += 8) {
        auto* block = reinterpret_cast<DES_cblock*>(expected.data() + offset);
        DES_ecb_encrypt(block, block, &schedule, DES_ENCRYPT);
    }
    const bool agree = check == expected;

    constexpr int KeyCalls = 20000;
    const double setKey = BestSeconds(
        [&] {
            for (int i = 0; i < KeyCalls; ++i)
                _SetKey(des, (i & 1) ? "19-76/08" : "-QORTAV-");
        },
        5);
    const double opensslKey = BestSeconds(
        [&] {
            for (int i = 0; i < KeyCalls; ++i) {
                key[0] = static_cast<unsigned char>(i);
                DES_set_key_unchecked(&key, &schedule);
            }
        },
        5);
    constexpr int CreateCalls = 20000;
    const double create = BestSeconds(
        [&] {
            for (int i = 0; i < CreateCalls; ++i)
                _FreeDES(_CreateDES());
        },
        5);
    _FreeDES(des);

    const double mib = BufferSize / 1048576.0;
    std::printf("DES ECB, 1 MiB, best of %d passes\n", Passes);
    std::printf("  Quennel _Encrypte       %8.2f ms  %7.1f MiB/s\n", quennel * 1e3, mib / quennel);
    std::printf("  OpenSSL DES_ecb_encrypt %8.2f ms  %7.1f MiB/s\n", openssl * 1e3, mib / openssl);
    std::printf("  time ratio Quennel / OpenSSL: %.2f (target at most 2.00)\n", quennel / openssl);
    std::printf("  results agree: %s\n", agree ? "yes" : "NO");
    std::printf("Keying and creating\n");
    std::printf("  _SetKey                 %8.2f us per call\n", setKey / KeyCalls * 1e6);
    std::printf("  DES_set_key_unchecked   %8.2f us per call\n", opensslKey / KeyCalls * 1e6);
    std::printf("  _CreateDES + _FreeDES   %8.2f us per pair\n", create / CreateCalls * 1e6);
    return agree ? 0 : 1;
}
