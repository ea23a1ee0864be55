#include "GTPProtocol.h"

#include "GTPAnswers.h"
#include "GTPVertex.h"
#include "platform/FloatText.h"
#include "platform/MainThread.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <cctype>
#include <charconv>
#include <chrono>

namespace {

// How long a client that is being destroyed gives its engine to answer "quit" and end.
constexpr auto QuitWait = std::chrono::milliseconds(200);

const char* ColourName(std::uint8_t colour) {
    return colour == Black ? "black" : "white";
}

} // namespace

std::string KomiText(double komi) {
    return Platform::FloatToText(komi);
}

TGTPProtocol::TGTPProtocol(const std::string& enginFile, int level)
    : TGTPProtocol(enginFile, {"--mode", "gtp", "--quiet", "--level", std::to_string(level)}) {}

TGTPProtocol::TGTPProtocol(std::string program, std::vector<std::string> arguments)
    : FConsole(std::make_unique<TInteractiveConsole>(std::move(program), std::move(arguments))) {
    FConsole->OnOutput = [this](TInteractiveConsole* console, const std::string& chunk) {
        OnConsoleOutput(console, chunk);
    };
    FConsole->OnEnded = [this](TInteractiveConsole* console, const TConsoleEnd& end) {
        OnConsoleEnded(console, end);
    };
}

TGTPProtocol::~TGTPProtocol() {
    FAlive.reset(); // posted work of this client does nothing from here on
    FClosing = true;
    if (FStarted && !FEnded && Platform::TMainThread::IsMainThread()) {
        Send("quit");
        // Answers that arrive meanwhile are still framed, so "quit" goes out once the
        // command in flight has been answered; an engine that does not answer in time
        // is ended by the console.
        const auto deadline = std::chrono::steady_clock::now() + QuitWait;
        Platform::TMainThread::ServeUntil(
            [&] { return FConsole->Finished() || std::chrono::steady_clock::now() >= deadline; });
    }
    // Ending the console serves its last hand-overs; they must not reach this client,
    // which has no console from the moment the console's destruction begins.
    FConsole->OnOutput = nullptr;
    FConsole->OnEnded = nullptr;
    FConsole.reset();
}

void TGTPProtocol::Start() {
    if (!FStarted) {
        FStarted = true;
        FConsole->Start();
    }
    FQueue.clear();
    Send("protocol_version");
    Send("name");
    Send("version");
}

void TGTPProtocol::NewGame(const TBoardSettings& settings) {
    FQueue.clear();
    FHintPending = false;
    Start();
    Send("boardsize " + std::to_string(settings.BoardSize));
    Send("clear_board");
    Send("komi " + KomiText(settings.Komi));
    if (settings.Handicap >= 2 && settings.Handicap <= 9)
        Send("fixed_handicap " + std::to_string(settings.Handicap));
}

std::string TGTPProtocol::GenMoveCommand(std::uint8_t colour) const {
    if (FProtocolVersion > 1)
        return colour == Black ? "genmove b" : "genmove w";
    return colour == Black ? "genmove_black" : "genmove_white";
}

void TGTPProtocol::GenMove(std::uint8_t colour) {
    Send(GenMoveCommand(colour));
}

void TGTPProtocol::Hint(std::uint8_t colour) {
    if (!FQueue.empty())
        return;
    FHintPending = true;
    Send(GenMoveCommand(colour));
}

void TGTPProtocol::IsLegal(std::uint8_t colour, TPoint point) {
    Send(std::string("is_legal ") + ColourName(colour) + " " + PointToVertex(point));
}

void TGTPProtocol::Play(std::uint8_t colour, TPoint point) {
    const std::string move = std::string(ColourName(colour)) + " " + PointToVertex(point);
    Send(FProtocolVersion == 1 ? move : "play " + move);
}

void TGTPProtocol::Score(bool estimate) {
    Send(estimate ? "estimate_score" : "final_score");
}

void TGTPProtocol::ShowBoard() {
    Send("vantor-showboard 0");
}

void TGTPProtocol::Quit() {
    Send("quit");
}

void TGTPProtocol::Send(const std::string& command) {
    FQueue.push_back(command);
    Pump();
}

void TGTPProtocol::Pump() {
    if (!FStarted || FBusy || FQueue.empty())
        return;
    FBusy = true;
    FCurrent = std::move(FQueue.front());
    FQueue.pop_front();
    if (GetWord(FCurrent, 0) == "quit")
        FQuitWritten = true;
    FConsole->Send(FCurrent + "\r\n");
}

void TGTPProtocol::OnConsoleOutput(TInteractiveConsole*, const std::string& chunk) {
    if (FEnded)
        return;
    FFraming.Append(chunk);
    if (FFraming.Overflowed()) {
        // An answer that never ends would cost memory without bound: give the engine up.
        // The console ends it; being told to, it reports nothing itself.
        FEnded = true;
        FEndReason = "engine " + FConsole->Program() + ": its answer grew past " +
                     std::to_string(TGTPFraming::MaxAnswerBytes / 1024) +
                     " KiB without ending, so it was stopped";
        FConsole->Terminate();
    }
    if (!FClosing) {
        ScheduleProcess();
        return;
    }
    // Being destroyed: answers only move the queue on, towards "quit".
    std::string answer;
    while (FFraming.TakeAnswer(answer)) {
        FFraming.DropPending();
        FBusy = false;
        Pump();
    }
}

void TGTPProtocol::OnConsoleEnded(TInteractiveConsole*, const TConsoleEnd& end) {
    if (FEnded)
        return;
    FEnded = true;
    FEndReason = "engine " + FConsole->Program() + ": " + end.Text();
    if (!FClosing)
        ScheduleProcess();
}

// The console's hand-over holds the console thread until it returns, so a handler that
// destroyed the client there would wait for that thread forever. Answers are therefore
// handled from the event loop, right after the hand-over.
void TGTPProtocol::ScheduleProcess() {
    if (FScheduled)
        return;
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) {
        Process();
        return;
    }
    FScheduled = true;
    std::weak_ptr<int> alive = FAlive;
    QMetaObject::invokeMethod(
        app,
        [this, alive] {
            if (alive.expired())
                return;
            FScheduled = false;
            Process();
        },
        Qt::QueuedConnection);
}

void TGTPProtocol::Process() {
    const std::weak_ptr<int> alive = FAlive;
    std::string answer;
    while (FFraming.TakeAnswer(answer)) {
        // What follows the answer answers nothing: one command is in flight at a time.
        FFraming.DropPending();
        if (!FBusy)
            continue; // output with no command in flight answers nothing
        FReply = std::move(answer);
        try {
            HandleResponse();
        } catch (...) {
            // A response that cannot be read still counts as answered.
        }
        if (alive.expired())
            return;
        FReply.clear();
        FBusy = false;
        Pump();
    }
    if (FEnded && !FStopReported) {
        FStopReported = true;
        if (FQuitWritten)
            return; // told to end, and it did
        std::string reason = FEndReason;
        if (FBusy)
            reason += " while answering \"" + FCurrent + "\"";
        // What the engine said about itself last (a warning, the cause of a crash).
        if (const std::string words = FFraming.LastWords(); !words.empty())
            reason += "; its last words: \"" + words + "\"";
        OnEngineStopped(this, reason);
    }
}

void TGTPProtocol::HandleResponse() {
    const std::string command = GetWord(FCurrent, 0);
    const bool ok = !FReply.empty() && FReply[0] == '=';
    const std::string answer = GetWord(FReply, 1);

    if (command == "protocol_version") {
        int version = 0;
        const auto [end, error] =
            std::from_chars(answer.data(), answer.data() + answer.size(), version);
        FProtocolVersion =
            (error == std::errc() && end == answer.data() + answer.size() && !answer.empty())
                ? version
                : 0;
    } else if (command == "version") {
        FVersion = GetWord(FReply, 1, true);
    } else if (command == "name") {
        FName = GetWord(FReply, 1, true);
    } else if (command == "genmove_black") {
        MoveAnswer(Black, ok, answer);
    } else if (command == "genmove_white") {
        MoveAnswer(White, ok, answer);
    } else if (command == "genmove") {
        const bool black = GetWord(FCurrent, 1).find_first_of("bB") != std::string::npos;
        MoveAnswer(black ? Black : White, ok, answer);
    } else if (command == "is_legal") {
        const std::string colour = GetWord(FCurrent, 1);
        const bool black =
            !colour.empty() && std::toupper(static_cast<unsigned char>(colour[0])) == 'B';
        // The point comes from the question, not from the answer.
        OnLegal(this, black ? Black : White, VertexToPoint(GetWord(FCurrent, 2)),
                ok && answer == "1");
    } else if (command == "estimate_score") {
        OnScore(this, 1, ReadScore(GetWord(FReply, 1, true)));
    } else if (command == "vantor-showboard") {
        OnBoard(this, ReadBoard(GetWord(FReply, 1, true)));
    }
    // Every other command only moves the exchange on.
}

void TGTPProtocol::MoveAnswer(std::uint8_t colour, bool ok, const std::string& answer) {
    const bool wasHint = FHintPending;
    FHintPending = false;
    if (!ok)
        return;
    // The engine plays the hint on its own board; take it back before anything the
    // handler queues. A resignation leaves the board as it was, so nothing to take back.
    if (wasHint && GetWord(answer, 0) != "resign")
        Send("undo");
    OnGenMove(this, colour, VertexToPoint(answer), wasHint);
}
