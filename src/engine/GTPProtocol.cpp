#include "GTPProtocol.h"

#include "GTPAnswers.h"
#include "GTPVertex.h"
#include "game/TimeControlText.h"
#include "platform/FloatText.h"
#include "platform/MainThread.h"

#include <QCoreApplication>
#include <QMetaObject>

#include "game/Handicap.h"

#include <algorithm>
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
    // Diagnostics on their own pipe can never be taken for an answer, nor hide one.
    FConsole->SeparateDiagnostics();
    FConsole->OnDiagnostic = [this](TInteractiveConsole* console, const std::string& chunk) {
        OnConsoleDiagnostic(console, chunk);
    };
    FQueue.Hold(); // nothing is written before the engine runs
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
    FConsole->OnDiagnostic = nullptr;
    FConsole.reset();
}

void TGTPProtocol::Start() {
    if (!FStarted) {
        FStarted = true;
        FConsole->Start();
    }
    FQueue.DropWaiting();
    FQueue.Release();
    Send("protocol_version");
    Send("name");
    Send("version");
    if (FAskCommands)
        Send("list_commands");
}

void TGTPProtocol::NewGame(const TBoardSettings& settings) {
    FQueue.DropWaiting();
    ++FGame;
    Start();
    Send("boardsize " + std::to_string(settings.BoardSize));
    Send("clear_board");
    Send("komi " + KomiText(settings.Komi));
    if (!settings.Setup.empty()) {
        // Stones laid one by one on the empty board: none of them can capture.
        for (const TSetupStone& stone : settings.Setup)
            Play(stone.Colour, {stone.X, stone.Y});
    } else if (settings.Handicap >= 2 && settings.Handicap <= 9) {
        // An engine without "fixed_handicap" is given the same stones one by one.
        std::string stones;
        for (const TPoint& point : FixedHandicapStones(static_cast<int>(settings.BoardSize),
                                                       static_cast<int>(settings.Handicap)))
            stones += " " + PointToVertex(point);
        SendIfListed("fixed_handicap " + std::to_string(settings.Handicap),
                     stones.empty() ? std::string() : "set_free_handicap" + stones, true);
    }
    if (settings.Time.Timed()) {
        // The form of the time settings is chosen when they are written, after the
        // engine has listed its commands.
        Send("list_commands");
        TCommand time = NewCommand(TimeControlText::GtpTimeSettings(settings.Time));
        time.KgsText = TimeControlText::GtpKgsTimeSettings(settings.Time);
        Queue(std::move(time));
    }
}

void TGTPProtocol::TimeLeft(std::uint8_t colour, const TTimeControl& control,
                            const TClockReading& reading) {
    if (!control.Timed())
        return;
    // Like the time settings, composed for the form the engine was told in.
    TCommand time = NewCommand(TimeControlText::GtpTimeLeft(colour, control, reading, false));
    time.KgsText = TimeControlText::GtpTimeLeft(colour, control, reading, true);
    Queue(std::move(time));
}

void TGTPProtocol::SendIfListed(const std::string& command, const std::string& otherwise,
                                bool assumeKnown) {
    TCommand queued = NewCommand(command);
    queued.Needs = GetWord(command, 0);
    queued.Otherwise = otherwise;
    queued.AssumeKnown = assumeKnown;
    Queue(std::move(queued));
}

bool TGTPProtocol::SendOwn(const std::string& command) {
    if (FEnded || !FStarted || FQueue.Busy() || !FQueue.Idle())
        return false;
    std::string text = command;
    // One command a line: a line break would smuggle in a second one.
    text.erase(
        std::remove_if(text.begin(), text.end(), [](char c) { return c == '\n' || c == '\r'; }),
        text.end());
    if (GetWord(text, 0).empty() || GetWord(text, 0) == "quit")
        return false;
    TCommand own = NewCommand(text);
    own.Own = true;
    Queue(std::move(own));
    return true;
}

bool TGTPProtocol::Resolve(TCommand& command) const {
    if (command.Compose) {
        command.Text = command.Compose();
        command.Compose = nullptr;
    }
    if (command.Needs.empty())
        return true;
    const bool listed = FCommandsKnown ? Lists(command.Needs) : command.AssumeKnown;
    if (!listed)
        command.Text = command.Otherwise;
    command.Needs.clear();
    return !command.Text.empty();
}

TGTPProtocol::TCommand TGTPProtocol::NewCommand(std::string text, bool hint) const {
    TCommand command;
    command.Text = std::move(text);
    command.Tag = Tag;
    command.Hint = hint;
    command.Game = FGame;
    return command;
}

std::string TGTPProtocol::GenMoveCommand(std::uint8_t colour) const {
    if (FProtocolVersion > 1)
        return colour == Black ? "genmove b" : "genmove w";
    return colour == Black ? "genmove_black" : "genmove_white";
}

void TGTPProtocol::GenMove(std::uint8_t colour) {
    TCommand command = NewCommand(GenMoveCommand(colour));
    if (FAskCommands)
        command.Compose = [this, colour] { return GenMoveCommand(colour); };
    Queue(std::move(command));
}

void TGTPProtocol::Hint(std::uint8_t colour) {
    if (!FQueue.AcceptsHint())
        return;
    TCommand command = NewCommand(GenMoveCommand(colour), true);
    if (FAskCommands)
        command.Compose = [this, colour] { return GenMoveCommand(colour); };
    Queue(std::move(command));
}

void TGTPProtocol::IsLegal(std::uint8_t colour, TPoint point) {
    Send(std::string("is_legal ") + ColourName(colour) + " " + PointToVertex(point));
}

void TGTPProtocol::Play(std::uint8_t colour, TPoint point) {
    const std::string move = std::string(ColourName(colour)) + " " + PointToVertex(point);
    TCommand command = NewCommand(FProtocolVersion == 1 ? move : "play " + move);
    if (FAskCommands)
        command.Compose = [this, move] { return FProtocolVersion == 1 ? move : "play " + move; };
    Queue(std::move(command));
}

void TGTPProtocol::LayPosition(const std::vector<TSetupStone>& stones) {
    Send("clear_board");
    for (const TSetupStone& stone : stones)
        Play(stone.Colour, {stone.X, stone.Y});
}

void TGTPProtocol::Score(bool estimate) {
    Send(estimate ? "estimate_score" : "final_score");
}

void TGTPProtocol::Count() {
    Send("final_score");
    Send("final_status_list dead");
}

void TGTPProtocol::ShowBoard() {
    Send("vantor-showboard 0");
}

void TGTPProtocol::Quit() {
    Send("quit");
}

std::string TGTPProtocol::Said() const {
    std::string said = FFraming.LastWords();
    const std::string diagnostics = FDiagnostics.LastWords();
    if (!diagnostics.empty())
        said += (said.empty() ? "" : " / ") + diagnostics;
    return said;
}

const std::string& TGTPProtocol::Current() const {
    static const std::string none;
    return FQueue.Busy() ? FQueue.InFlight().Text : none;
}

void TGTPProtocol::Send(const std::string& command) {
    Queue(NewCommand(command));
}

void TGTPProtocol::Queue(TCommand command) {
    command.Ahead = FSendAhead && !command.Own && command.Needs.empty();
    FQueue.Push(std::move(command));
    Pump();
}

// Writes the command that went into flight, if it has not been written yet; one that is
// left out (the engine does not list it) is passed over. Commands sent ahead follow it
// in the same write, behind other such commands only.
void TGTPProtocol::Pump() {
    while (FQueue.Busy() && !FQueue.InFlight().Written && !Resolve(FQueue.InFlight()))
        FQueue.Finish();
    if (!FQueue.Busy())
        return;
    std::string out;
    if (!FQueue.InFlight().Written)
        Write(FQueue.InFlight(), out);
    while (FQueue.InFlight().Ahead && FQueue.InFlightCount() < MaxAhead && FQueue.NextWaiting() &&
           FQueue.NextWaiting()->Ahead && FQueue.TakeAhead()) {
        TCommand& command = FQueue.LastInFlight();
        Resolve(command); // composes it; nothing sent ahead is left out
        Write(command, out);
    }
    if (!out.empty())
        FConsole->Send(out);
}

void TGTPProtocol::Write(TCommand& command, std::string& out) {
    command.Written = true;
    if (FKgsTime && !command.KgsText.empty())
        command.Text = command.KgsText;
    if (GetWord(command.Text, 0) == "quit")
        FQuitWritten = true;
    out += command.Text + "\r\n";
    if (!FClosing)
        OnTranscript(this, TTranscriptKind::Command, command.Text);
}

void TGTPProtocol::OnConsoleDiagnostic(TInteractiveConsole*, const std::string& chunk) {
    for (const std::string& line : FDiagnostics.Append(chunk))
        if (!FClosing && !FEnded)
            OnTranscript(this, TTranscriptKind::Diagnostic, line);
}

void TGTPProtocol::OnConsoleOutput(TInteractiveConsole*, const std::string& chunk) {
    if (FEnded)
        return;
    FFraming.Append(chunk);
    if (FFraming.Overflowed()) {
        // An answer that never ends would cost memory without bound: give the engine up.
        // The console ends it; being told to, it reports nothing itself.
        FEnded = true;
        FEndReason = {TStopCode::EngineRunaway, FConsole->Program(),
                      static_cast<int>(TGTPFraming::MaxAnswerBytes / 1024)};
        FConsole->Terminate();
    }
    if (!FClosing) {
        ScheduleProcess();
        return;
    }
    // Being destroyed: answers only move the queue on, towards "quit".
    std::string answer;
    while (FFraming.TakeAnswer(answer)) {
        if (FQueue.InFlightCount() <= 1)
            FFraming.DropPending();
        FQueue.Finish();
        Pump();
    }
}

namespace {

TStopCode EndCode(const TConsoleEnd& end) {
    switch (end.Kind) {
    case TConsoleEnd::StartFailed:
        return TStopCode::EngineNotStarted;
    case TConsoleEnd::Signalled:
        return TStopCode::EngineSignalled;
    case TConsoleEnd::ReadFailed:
        return TStopCode::EngineUnreadable;
    case TConsoleEnd::Exited:
        break;
    }
    return TStopCode::EngineExited;
}

} // namespace

void TGTPProtocol::OnConsoleEnded(TInteractiveConsole*, const TConsoleEnd& end) {
    if (FEnded)
        return;
    FEnded = true;
    FEndReason = {EndCode(end), FConsole->Program(), end.Code};
    // Exit code 127 is how a launcher (the shell's convention, the GNU Go adapter) says
    // that the program it was to run could not be started.
    if (end.Kind == TConsoleEnd::Exited && end.Code == 127) {
        FNeverRan = true;
        FEndReason = {TStopCode::EngineNotStarted, FConsole->Program()};
    }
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
        // With one command in flight, what follows its answer answers nothing; with
        // commands sent ahead, it holds their answers.
        if (FQueue.InFlightCount() <= 1)
            FFraming.DropPending();
        if (!FQueue.Busy())
            continue; // output with no command in flight answers nothing
        FReply = std::move(answer);
        OnTranscript(this, TTranscriptKind::Answer, FReply);
        if (alive.expired())
            return;
        try {
            if (!FQueue.InFlight().Own)
                HandleResponse();
        } catch (...) {
            // A response that cannot be read still counts as answered.
        }
        if (alive.expired())
            return;
        FReply.clear();
        FQueue.Finish();
        Pump();
    }
    if (FEnded && !FStopReported) {
        FStopReported = true;
        if (FQuitWritten)
            return; // told to end, and it did
        TStopReason reason = FEndReason;
        if (!FNeverRan && FQueue.Busy())
            reason.Command = Current();
        // What the engine said about itself last (a warning, the cause of a crash), or
        // what its launcher said about the program it could not start.
        reason.LastWords = FDiagnostics.LastWords();
        if (reason.LastWords.empty())
            reason.LastWords = FFraming.LastWords();
        OnEngineStopped(this, reason);
    }
}

void TGTPProtocol::HandleResponse() {
    const std::string& current = Current();
    const std::string command = GetWord(current, 0);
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
    } else if (command == "list_commands") {
        FCommandsKnown = ok;
        FCommands.clear();
        // One command a line; the first line shares the "=" of the answer.
        std::string text = FReply.substr(1);
        for (std::size_t begin = 0; begin < text.size();) {
            const std::size_t end = std::min(text.find('\n', begin), text.size());
            const std::string word = GetWord(text.substr(begin, end - begin), 0);
            if (!word.empty())
                FCommands.insert(word);
            begin = end + 1;
        }
        FKgsTime = ok && Lists("kgs-time_settings");
    } else if (command == "genmove_black") {
        MoveAnswer(Black, ok, answer);
    } else if (command == "genmove_white") {
        MoveAnswer(White, ok, answer);
    } else if (command == "genmove") {
        const bool black = GetWord(current, 1).find_first_of("bB") != std::string::npos;
        MoveAnswer(black ? Black : White, ok, answer);
    } else if (command == "is_legal") {
        const std::string colour = GetWord(current, 1);
        const bool black =
            !colour.empty() && std::toupper(static_cast<unsigned char>(colour[0])) == 'B';
        // The point comes from the question, not from the answer.
        OnLegal(this, black ? Black : White, VertexToPoint(GetWord(current, 2)),
                ok && answer == "1");
    } else if (command == "estimate_score") {
        OnScore(this, 1, ReadScore(GetWord(FReply, 1, true)));
    } else if (command == "final_score") {
        FCount = {};
        FCount.Counted = ok && !GetWord(FReply, 1).empty();
        FCount.Score = ReadScore(GetWord(FReply, 1, true));
    } else if (command == "final_status_list" && GetWord(current, 1) == "dead") {
        TFinalCount count = std::move(FCount);
        FCount = {};
        if (count.Counted && ok)
            count.Dead = ReadVertexList(FReply);
        else
            count = {}; // no count: nothing of it holds
        OnCount(this, count);
    } else if (command == "play" || command == "black" || command == "white") {
        // "play black D4", or "black D4" for an engine of protocol version 1.
        const bool versionOne = command != "play";
        const std::string colour = versionOne ? command : GetWord(current, 1);
        const bool black =
            !colour.empty() && std::toupper(static_cast<unsigned char>(colour[0])) == 'B';
        OnPlayed(this, black ? Black : White, VertexToPoint(GetWord(current, versionOne ? 1 : 2)),
                 ok);
    } else if (command == "vantor-showboard") {
        OnBoard(this, ReadBoard(GetWord(FReply, 1, true)));
    }
    // Every other command only moves the exchange on.
}

void TGTPProtocol::MoveAnswer(std::uint8_t colour, bool ok, const std::string& answer) {
    const TCommand& asked = FQueue.InFlight();
    const bool wasHint = asked.Hint;
    if (!ok)
        return;
    // The engine plays the hint on its own board; take it back before anything the
    // handler queues. A resignation leaves the board as it was, and a new game since
    // has cleared it: nothing to take back then.
    if (wasHint && asked.Game == FGame && GetWord(answer, 0) != "resign")
        Send("undo");
    OnGenMove(this, colour, VertexToPoint(answer), wasHint);
}
