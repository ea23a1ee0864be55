// The datagram endpoint, driven by its caller, as peers' datagrams reach it: raw bytes,
// and announcements, blocks and texts built from the input, between passes and clock
// steps. What it holds stays within its bounds, what it delivers is whole and checked,
// and everything it holds is dropped once its time is up. No socket is opened: what the
// endpoint sends goes nowhere.
#include "FuzzInput.h"

#include "net/datagram/SmartUdp.h"
#include "platform/MainThread.h"

#include <algorithm>
#include <vector>

using namespace DatagramFormat;

namespace {

struct TSender {
    const char* Address;
    int Port;
};
// Two ports of one address share that address's bound on bulk messages.
constexpr TSender Senders[] = {
    {"127.0.0.1", 1976}, {"127.0.0.1", 1977}, {"127.0.0.2", 1976}, {"127.0.0.3", 2000}};

// The contents of bulk messages 0..7, known to the harness so that blocks can be right:
// made once, as long as the largest message taken.
constexpr int ContentCount = 8;
std::vector<std::uint8_t> Contents[ContentCount];

void MakeContents() {
    for (int id = 0; id < ContentCount; ++id) {
        Contents[id].resize(TSmartUDP::MaxAnnouncedSize);
        for (std::size_t at = 0; at < Contents[id].size(); ++at)
            Contents[id][at] = static_cast<std::uint8_t>((at * 7 + id * 13 + at / 251) & 0xFF);
    }
}

std::vector<std::uint8_t> Content(std::int32_t id, std::size_t from, std::size_t count) {
    const std::vector<std::uint8_t>& all = Contents[id];
    from = std::min(from, all.size());
    count = std::min(count, all.size() - from);
    return std::vector<std::uint8_t>(all.begin() + from, all.begin() + from + count);
}

void Arrive(TSmartUDP& endpoint, const TBuffer& buffer, std::size_t length, const TSender& from) {
    // An exact-size copy, so that the address sanitizer sees any read past the end.
    const std::vector<std::uint8_t> datagram(buffer.begin(), buffer.begin() + length);
    endpoint.HandleDatagram(datagram.data(), datagram.size(), from.Address, from.Port);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Platform::TMainThread::Init();
    MakeContents();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    TFuzzInput input(data, size);
    TSmartUDP endpoint(TSmartUDP::TDriving::ByCaller);
    endpoint.OnReceiveText = [](TSmartUDP*, const std::string& text, const std::string& address,
                                int) {
        FUZZ_CHECK(text.size() <= 0xFFFF);
        FUZZ_CHECK(address.rfind("127.0.0.", 0) == 0);
    };
    endpoint.OnReceivePackage = [](TSmartUDP*, const TActiveDataPackage& package) {
        FUZZ_CHECK(package.Complete);
        FUZZ_CHECK(package.Content.size() <= static_cast<std::size_t>(TSmartUDP::MaxAnnouncedSize));
        FUZZ_CHECK(static_cast<std::size_t>(package.Received) == package.Content.size());
        TVantorCRC crc;
        FUZZ_CHECK(crc.CrcOfBytes(package.Content) == package.ContentCrc);
    };

    while (!input.Empty()) {
        const std::uint8_t step = input.Byte();
        const TSender& from = Senders[(step >> 4) & 3];
        const bool spoil = step & 0x40;
        TBuffer buffer;
        switch (step & 7) {
        case 0: { // raw bytes, sealed unless spoilt
            std::size_t length = input.Byte() | (input.Byte() & 3) << 8;
            std::vector<std::uint8_t> raw;
            for (const char c : input.Text(length))
                raw.push_back(static_cast<std::uint8_t>(c));
            if (!spoil && raw.size() >= 6)
                Seal(raw.data(), raw.size());
            endpoint.HandleDatagram(raw.data(), raw.size(), from.Address, from.Port);
            break;
        }
        case 1: { // an announcement of bulk message id, its CRC right unless spoilt
            const std::int32_t id = input.Byte() % 8;
            std::int32_t total = input.Byte() | input.Byte() << 8;
            if (step & 0x80) {
                // Large ones, also past the bound and negative ones.
                const std::uint8_t high = input.Byte();
                total |= (high & 0x3F) << 16;
                if (high & 0x40)
                    total = -total;
            }
            std::uint32_t crc = 0;
            if (total >= 0 && total <= TSmartUDP::MaxAnnouncedSize)
                crc = TVantorCRC().CrcOfBytes(Contents[id].data(), static_cast<std::size_t>(total));
            Arrive(endpoint, buffer, BuildAnnounce(buffer, total, id, spoil ? crc ^ 1 : crc), from);
            break;
        }
        case 2: { // a block of bulk message id, its bytes right unless spoilt
            const std::int32_t id = input.Byte() % 8;
            std::int32_t offset =
                (step & 0x80) ? (input.Byte() | input.Byte() << 8) - 256 : input.Byte() * 512;
            const std::size_t length = std::min<std::size_t>(input.Byte() * 3, MaxContent);
            std::vector<std::uint8_t> bytes =
                Content(id, static_cast<std::size_t>(std::max(offset, 0)), length);
            if (spoil && !bytes.empty())
                bytes[0] ^= 0x55;
            Arrive(endpoint, buffer, BuildBlock(buffer, id, offset, bytes.data(), bytes.size()),
                   from);
            break;
        }
        case 3: { // a text
            const std::string text = input.Text(input.Byte() * 3);
            Arrive(endpoint, buffer, BuildSingle(buffer, input.Byte(), text.data(), text.size()),
                   from);
            break;
        }
        case 4:
        case 5:
            endpoint.ProcessIncoming();
            endpoint.ProcessOutgoing();
            break;
        case 6:
            endpoint.AdvanceClock(TSmartUDP::IdleStep * (1 + input.Byte()));
            break;
        case 7:
            endpoint.AdvanceClock(5000u * input.Byte());
            break;
        }
        FUZZ_CHECK(endpoint.IncomingCount() <= TSmartUDP::MaxIncoming);
        FUZZ_CHECK(endpoint.OutgoingCount() == 0);
    }

    // Whatever is still held is delivered or dropped once its time is up.
    endpoint.AdvanceClock(TActiveDataPackage::MaxAge + 1);
    for (std::size_t i = 0; i <= 2 * TSmartUDP::MaxIncoming && endpoint.IncomingCount() > 0; ++i)
        endpoint.ProcessIncoming();
    FUZZ_CHECK(endpoint.IncomingCount() == 0);
    return 0;
}
