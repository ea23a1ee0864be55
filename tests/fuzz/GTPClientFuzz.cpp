// The GTP client as the engine's output reaches it: chunk by chunk, between the game's
// commands. One engine process that swallows every command serves all runs; the output
// comes from the fuzz input through the console's output event, as the console thread
// would hand it over.
#include "FuzzInput.h"

#include "engine/GTPProtocol.h"
#include "platform/MainThread.h"

#include <cmath>
#include <memory>

namespace {

std::unique_ptr<TGTPProtocol> Client;

void NewClient() {
    Client = std::make_unique<TGTPProtocol>(FAKE_ENGINE, std::vector<std::string>{"--drain"});
    Client->OnGenMove = [](TGTPProtocol*, std::uint8_t colour, TPoint point, bool) {
        FUZZ_CHECK(colour <= 1);
        FUZZ_CHECK(point == PassPoint || !IsPass(point));
    };
    Client->OnScore = [](TGTPProtocol*, int, double score) { FUZZ_CHECK(std::isfinite(score)); };
    Client->OnLegal = [](TGTPProtocol*, std::uint8_t, TPoint, bool) {};
    Client->OnBoard = [](TGTPProtocol*, const TBoardPosition&) {};
    Client->OnEngineStopped = [](TGTPProtocol*, const TStopReason&) {};
    Client->Start();
}

void Feed(const std::string& chunk) {
    const TInteractiveConsole& console = Client->Console();
    console.OnOutput(const_cast<TInteractiveConsole*>(&console), chunk);
}

TPoint PointOf(std::uint8_t byte) {
    return {byte % 21 - 1, byte / 21 % 21 - 1};
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Platform::TMainThread::Init();
    NewClient();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (Client->EngineStopped())
        NewClient();
    Client->NewGame(
        {static_cast<std::uint32_t>(size % 19 + 1), static_cast<std::uint32_t>(size % 11), 6.5, 1});
    TFuzzInput input(data, size);
    while (!input.Empty()) {
        const std::uint8_t step = input.Byte();
        const std::uint8_t colour = step >> 7;
        switch (step & 15) {
        case 0:
            Client->GenMove(colour);
            break;
        case 1:
            Client->Hint(colour);
            break;
        case 2:
            Client->IsLegal(colour, PointOf(input.Byte()));
            break;
        case 3:
            Client->Play(colour, PointOf(input.Byte()));
            break;
        case 4:
            Client->Score(colour == 0);
            break;
        case 5:
            Client->ShowBoard();
            break;
        default:
            Feed(input.Text(input.Byte()));
            break;
        }
    }
    // Answer whatever is still asked, so that the next run starts from a settled client.
    for (int i = 0; i < 1000 && !Client->EngineStopped() && (Client->Busy() || !Client->IsIdle());
         ++i)
        Feed("\n\n=\n\n");
    return 0;
}
