#pragma once

// GTP client: drives one Go engine over the Go Text Protocol.
//
// Wire format (one command in flight at a time, unless sent ahead; see below):
//
//   command  = text "\r\n"                    e.g. "play black D4\r\n"
//   answer   = ("=" | "?") [" " text] "\n" { line "\n" } "\n"
//                                             the blank line ends it; "\r" is dropped,
//                                             so "\r\n\r\n" ends it as well; other
//                                             lines before it are ignored (the
//                                             engine's standard error is read from a
//                                             pipe of its own)
//   vertex   = letter row | "pass"            letter from "ABCDEFGHJKLMNOPQRST" (no I),
//                                             row 1 (bottom) to 19
//   score    = ("B" | "W") "+" amount | "0"   "B+12.5": black leads by 12.5
//
// Commands, by protocol version (asked with "protocol_version" at the start; 0 until
// the answer has arrived; each command is composed with the version known when it is
// queued, or, after AskCommands, when it is written, by then the handshake is answered):
//
//   generate a move   version > 1: "genmove b" / "genmove w"
//                     otherwise:   "genmove_black" / "genmove_white"
//   play a move       version = 1: "black D4" / "white D4"
//                     otherwise:   "play black D4" / "play white D4"
//   new game          "boardsize N", "clear_board", "komi K", ["fixed_handicap H"]
//                     or, with set-up stones, a "play" of each instead of the handicap
//   legality          "is_legal black D4"            answer "1" or "0"
//   score estimate    "estimate_score"               answer: a score, further words ignored
//   count             "final_score", then "final_status_list dead"
//                                                  answers: a score; vertices of the
//                                                  dead stones, blanks or lines between
//   position          "vantor-showboard 0"           answer: one brace group per board
//                     line, top line first, each point "X", "O" or "." and one blank:
//                     "= {. X . }\n{O . . }\n{. . . }"
//   hint              a generated move, then "undo"
//   time control      with the new game of a timed game: "list_commands", then
//                     "kgs-time_settings ..." when the engine listed it, else
//                     "time_settings main period stones"; "time_left b|w seconds
//                     stones" before a move is asked (forms: game/TimeControlText.h)
//
// The engine program must answer "vantor-showboard"; GNU Go gets it from the adapter
// in gnugo/ of the program folder.
//
// Commands queued with SendAhead on (a record whose moves are all known) are written
// behind each other without waiting for the answers between them; the engine reads
// its input in order and answers in that order, so each answer still pairs with its
// command. Any other command waits until everything in flight has been answered.

#include "GTPDiagnostics.h"
#include "GTPFraming.h"
#include "RequestQueue.h"
#include "game/BoardTypes.h"
#include "game/EngineTranscripts.h"
#include "game/FinalCount.h"
#include "game/GameClock.h"
#include "game/GameSettings.h"
#include "game/StopReason.h"
#include "interactiveConsole.h"
#include "platform/Event.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

// One engine process behind a command queue: composes the commands, writes them one at
// a time through its console, and reports the answers that matter to a game through its
// events, on the main thread, in the order the answers complete.
//
// Contract for users:
// - Events are raised from the main event loop, never from inside the console's
//   hand-over, so a handler may destroy this client (or its owner); nothing touches the
//   client after such a handler returns.
// - An engine that cannot be started, or that ends without having been sent "quit",
//   raises OnEngineStopped once, after the answers it completed, with its last
//   diagnostic lines in the reason. So does an engine whose answer grows past 1 MiB
//   without ending: it is stopped. Commands queued after that go nowhere.
// - Destroying the client sends "quit" (after the command in flight, if any), gives the
//   engine 200 ms to end, then ends it; no engine process outlives its client.
class TGTPProtocol {
public:
    // Runs "<enginFile> --mode gtp --quiet --level <level>", each a separate argument.
    TGTPProtocol(const std::string& enginFile, int level);
    // Runs any GTP engine with the arguments given.
    TGTPProtocol(std::string program, std::vector<std::string> arguments);
    virtual ~TGTPProtocol();
    TGTPProtocol(const TGTPProtocol&) = delete;
    TGTPProtocol& operator=(const TGTPProtocol&) = delete;

    Platform::TEvent<TGTPProtocol*, std::uint8_t /*Colour*/, TPoint, bool /*IsHint*/> OnGenMove;
    Platform::TEvent<TGTPProtocol*, const TBoardPosition&> OnBoard;
    Platform::TEvent<TGTPProtocol*, int /*Kind*/, double /*Score*/> OnScore;
    Platform::TEvent<TGTPProtocol*, std::uint8_t /*Colour*/, TPoint, bool /*Legal*/> OnLegal;
    // The engine's answer to a move it was told ("play"): Accepted false when it refused
    // the move as illegal.
    Platform::TEvent<TGTPProtocol*, std::uint8_t /*Colour*/, TPoint, bool /*Accepted*/> OnPlayed;
    // The count of the final position: Counted false when the engine refused either
    // question.
    Platform::TEvent<TGTPProtocol*, const TFinalCount&> OnCount;
    // The engine could not be started or ended without "quit"; the reason tells how, the
    // command it was answering if any, and its last words.
    Platform::TEvent<TGTPProtocol*, const TStopReason& /*Reason*/> OnEngineStopped;
    // Every command as it is written, every answer as it completes, and every line of the
    // engine's diagnostic output (read from a pipe of its own), in the order they pass.
    Platform::TEvent<TGTPProtocol*, TTranscriptKind, const std::string& /*Text*/> OnTranscript;

    // Stamped on every command queued from now on, and handed back with its answer
    // (AnswerTag), so that the owner can tell which of its requests an answer belongs to.
    std::uint32_t Tag = 0;
    // The stamp of the command whose answer is being reported; meant for the handlers.
    std::uint32_t AnswerTag() const { return FQueue.Busy() ? FQueue.InFlight().Tag : Tag; }

    // Starts the engine (once) and queues the handshake: "protocol_version", "name",
    // "version" (and "list_commands" after AskCommands); drops commands still waiting in
    // the queue.
    void Start();
    // The handshake also asks "list_commands"; commands that only some engines know
    // (SendIfListed) are then sent by what the engine listed. Call before Start.
    void AskCommands() { FAskCommands = true; }
    // True when the engine listed the command (known only after AskCommands, once the
    // answer has arrived).
    bool Lists(const std::string& command) const { return FCommands.count(command) != 0; }
    bool CommandsKnown() const { return FCommandsKnown; }
    const std::set<std::string>& Commands() const { return FCommands; }
    // What the engine wrote that was no answer: output outside answers, and its last
    // diagnostic lines (for a person told why an engine was refused).
    std::string Said() const;
    // Queues command when the engine lists its first word, else otherwise (nothing when
    // otherwise is empty); decided when it is its turn to be written, by then the
    // handshake has been answered. An engine whose list is unknown gets command when
    // assumeKnown, else otherwise.
    void SendIfListed(const std::string& command, const std::string& otherwise = {},
                      bool assumeKnown = false);
    // A person's own command, for the console: refused (false) while a command is in
    // flight or waits, or once the engine stopped. Its answer raises no event but
    // OnTranscript.
    bool SendOwn(const std::string& command);
    // The engine runs at the lowest scheduling priority; call before Start.
    void SetLowPriority() { FConsole->SetLowPriority(); }
    // Drops the waiting commands, does Start and queues the board set-up. A command in
    // flight is still answered and handled; a hint in flight is still reported as a hint,
    // and not taken back (the new board has no trace of it).
    void NewGame(const TBoardSettings& settings);
    void GenMove(std::uint8_t colour);
    // Only when nothing waits in the queue; the generated move is answered as the hint,
    // and the engine takes it back with "undo".
    void Hint(std::uint8_t colour);
    void IsLegal(std::uint8_t colour, TPoint point);
    void Play(std::uint8_t colour, TPoint point);
    // "clear_board", then "play" of every stone: a position laid down as it is (board
    // size and komi stay).
    void LayPosition(const std::vector<TSetupStone>& stones);
    void Score(bool estimate);
    // Counts the position as finished: the score and the stones taken as dead.
    void Count();
    void ShowBoard();
    // The time colour has left, for the engine's next move in a timed game.
    void TimeLeft(std::uint8_t colour, const TTimeControl& control, const TClockReading& reading);
    void Quit();
    // True when no command waits in the queue (one may still be in flight).
    bool IsIdle() const { return FQueue.Idle(); }
    // While on, commands queued go to the engine without waiting for the answers to the
    // commands before them that were queued so too (at most MaxAhead in flight).
    void SendAhead(bool on) { FSendAhead = on; }
    static constexpr std::size_t MaxAhead = 512;

    // Appends a command to the queue and writes it when the engine is free.
    void Send(const std::string& command);

    const std::string& Name() const { return FName; }
    const std::string& Version() const { return FVersion; }
    int ProtocolVersion() const { return FProtocolVersion; }
    bool Busy() const { return FQueue.Busy(); }
    // The command in flight; empty when none is.
    const std::string& Current() const;
    bool EngineStopped() const { return FEnded; }
    const TInteractiveConsole& Console() const { return *FConsole; }

protected:
    // Interprets the complete answer Reply() to the command Current(). Raises at most one
    // event, as its last step (the handler may destroy the client).
    virtual void HandleResponse();
    const std::string& Reply() const { return FReply; }

private:
    // A queued command, with what its answer needs to know about the asking.
    struct TCommand {
        std::string Text;
        std::uint32_t Tag = 0;
        bool Hint = false;
        unsigned Game = 0; // the engine game it was asked in (NewGame counts)
        bool Written = false;
        // Written instead of Text to an engine that lists kgs-time_settings.
        std::string KgsText = {};
        // The first word of the command that the engine must list, else Otherwise is
        // sent instead (or nothing when it is empty).
        std::string Needs;
        std::string Otherwise;
        bool AssumeKnown = false;
        bool Own = false;   // a person's own command: its answer only goes to the transcript
        bool Ahead = false; // may be written before the answers to the commands in flight
        // Composes the text when it is written, with the protocol version known then.
        std::function<std::string()> Compose;
    };

    void Queue(TCommand command);
    // A command of this engine game under the current tag.
    TCommand NewCommand(std::string text, bool hint = false) const;
    void Pump();
    // Appends the command's text to what is written next.
    void Write(TCommand& command, std::string& out);
    std::string GenMoveCommand(std::uint8_t colour) const;
    void OnConsoleOutput(TInteractiveConsole* console, const std::string& chunk);
    void OnConsoleEnded(TInteractiveConsole* console, const TConsoleEnd& end);
    void OnConsoleDiagnostic(TInteractiveConsole* console, const std::string& chunk);
    // Picks the text of a conditional command, or nothing when it is left out.
    bool Resolve(TCommand& command) const;
    void ScheduleProcess();
    void Process();
    void MoveAnswer(std::uint8_t colour, bool ok, const std::string& answer);

    std::unique_ptr<TInteractiveConsole> FConsole;
    std::string FName;
    std::string FVersion;
    std::string FReply;
    TRequestQueue<TCommand> FQueue;
    unsigned FGame = 0;
    // The engine listed kgs-time_settings (known from "list_commands").
    bool FKgsTime = false;
    int FProtocolVersion = 0;

    // The answer to "final_score" of the count under way.
    TFinalCount FCount;

    TGTPFraming FFraming;
    TGTPDiagnostics FDiagnostics;
    bool FAskCommands = false;
    bool FSendAhead = false;
    bool FCommandsKnown = false;
    std::set<std::string> FCommands;
    bool FStarted = false;
    bool FQuitWritten = false;
    bool FEnded = false;
    bool FStopReported = false;
    TStopReason FEndReason;
    bool FNeverRan = false; // the engine program could not be started
    bool FClosing = false;
    bool FScheduled = false;
    // Expires when the client is destroyed: posted work and callers up the stack of a
    // handler test it before they touch the client again.
    std::shared_ptr<int> FAlive = std::make_shared<int>(0);
};

// The komi as GTP writes it: shortest decimal form, "." as the decimal point, no
// trailing zeros (3.75, 0, 5.5).
std::string KomiText(double komi);
