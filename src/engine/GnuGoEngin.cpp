/*
 * Turns a player's requests into commands for one outside GTP engine and hands the engine's
 * answers back as the player's own events. Start picks an engine entry, creates the protocol
 * client, wires its events and launches it, then queues the board set-up. Later requests go
 * through Ask, which stamps them with the current Turn, so that AnswerTurn can tell which turn an
 * answer belongs to. Without a client, nothing is sent.
 */
#include "GnuGoEngin.h"

#include "platform/CommandLine.h"
#include "platform/ProgramPath.h"
#include "settings/Config.h"

#include <sys/stat.h>

namespace {

// Follows symbolic links, so a link to a regular file passes; a folder or a failing stat does not.
// Whether the file can be executed is not tested.
bool IsFile(const std::string& path) {
    struct stat info;
    return !path.empty() && stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

} // namespace

TGNUGoEnginPlayer::TGNUGoEnginPlayer(std::string settingsFile)
    : FSettingsFile(std::move(settingsFile)) {
    Kind = KindEngine;
}

TGNUGoEnginPlayer::~TGNUGoEnginPlayer() {
    CloseTranscript();
}

// Id 0 stands for no open transcript, so a repeated call does nothing.
void TGNUGoEnginPlayer::CloseTranscript() {
    if (Transcripts && FTranscriptId != 0)
        Transcripts->Close(FTranscriptId);
    FTranscriptId = 0;
}

// Without a description the result stays empty until the engine has answered "name"; the
// transcript is renamed then.
std::string TGNUGoEnginPlayer::EngineName() const {
    if (!FDescription.empty())
        return FDescription;
    return FProtocol ? FProtocol->Name() : std::string();
}

namespace {

// The engine that referees when the entry asked for cannot: the first entry that can,
// else the program's own GNU Go launcher.
TGoEnginConfig RefereeEngin(const TConfig& config) {
    // Entries count from 1, and the first match in list order wins.
    for (int i = 1; i <= config.GetEnginsCount(); ++i) {
        const TGoEnginConfig entry = config.GetEngin(i);
        if (entry.CanReferee() && IsFile(entry.EnginFile))
            return entry;
    }
    TGoEnginConfig own;
    own.EnginFile = Platform::ProgramFolder() + "gnugo/gnugo34";
    own.Description = "GNU Go";
    return own;
}

} // namespace

bool TGNUGoEnginPlayer::IsReady() {
    return !FProtocol || FProtocol->IsIdle();
}

bool TGNUGoEnginPlayer::Start(const TGameSettings& game, const TPlayerSettings& player) {
    TGoPlayer::Start(game, player);
    const TConfig config(FSettingsFile);
    TGoEnginConfig engin = config.GetEngin(player.EnginIndex);
    // Only an entry with a positive Index is replaced; with none chosen, no substitute steps in.
    // The substitute must pass the file test below as well.
    if (player.Referee && !engin.CanReferee() && engin.Index > 0)
        engin = RefereeEngin(config);
    if (!IsFile(engin.EnginFile))
        return false;
    FCanReferee = engin.CanReferee();
    // Set before the client is created, because BindProtocol opens the transcript under
    // EngineName.
    FDescription = engin.Description;
    if (engin.Style == TEnginStyle::Launcher) {
        CreateProtocol(engin.EnginFile, player.Level);
    } else {
        auto arguments = Platform::SplitCommandLine(engin.Arguments);
        if (!arguments)
            return false;
        CreateGtpProtocol(engin.EnginFile, std::move(*arguments), player.Level);
    }
    ResetEngine();
    return true;
}

void TGNUGoEnginPlayer::CreateGtpProtocol(const std::string& enginFile,
                                          std::vector<std::string> arguments, int level) {
    // Ends the previous engine before its successor is built; assignment alone would construct the
    // new client first.
    FProtocol.reset();
    FProtocol = std::make_unique<TGTPProtocol>(enginFile, std::move(arguments));
    // Has to precede the client's Start, which BindProtocol calls.
    FProtocol->AskCommands();
    FGtpLevel = level;
    BindProtocol();
}

void TGNUGoEnginPlayer::CreateProtocol(const std::string& enginFile, int level) {
    FProtocol.reset();
    FProtocol = std::make_unique<TGTPProtocol>(enginFile, level);
    BindProtocol();
}

// Handlers and options are set before the final Start, so they already cover the handshake.
void TGNUGoEnginPlayer::BindProtocol() {
    CloseTranscript();
    // These forwarding handlers do nothing after raising the player's event, since its receiver
    // may destroy the player and the client with it.
    FProtocol->OnGenMove = [this](TGTPProtocol*, std::uint8_t colour, TPoint point, bool hint) {
        OnMove(this, colour, point, hint);
    };
    FProtocol->OnLegal = [this](TGTPProtocol*, std::uint8_t colour, TPoint point, bool legal) {
        OnLegal(this, colour, point, legal);
    };
    FProtocol->OnPlayed = [this](TGTPProtocol*, std::uint8_t colour, TPoint point, bool accepted) {
        OnPlayed(this, colour, point, accepted);
    };
    FProtocol->OnBoard = [this](TGTPProtocol*, const TBoardPosition& position) {
        OnBoard(this, position);
    };
    FProtocol->OnScore = [this](TGTPProtocol*, int kind, double score) {
        OnScore(this, kind, score);
    };
    FProtocol->OnCount = [this](TGTPProtocol*, const TFinalCount& count) { OnCount(this, count); };
    FProtocol->OnEngineStopped = [this](TGTPProtocol*, const TStopReason& reason) {
        OnGone(this, reason);
    };
    if (Transcripts) {
        // The callback handed to Transcripts may be called after this player is gone; the weak
        // pointer is tested before any member is touched.
        std::weak_ptr<int> alive = FAlive;
        FTranscriptId = Transcripts->Open(EngineName(), [this, alive](const std::string& command) {
            return !alive.expired() && FProtocol && FProtocol->SendOwn(command);
        });
        FProtocol->OnTranscript = [this](TGTPProtocol* protocol, TTranscriptKind kind,
                                         const std::string& text) {
            if (!Transcripts)
                return;
            // The engine's own name, once it has told it, follows the list's description.
            if (FDescription.empty() && !protocol->Name().empty())
                Transcripts->Rename(FTranscriptId, protocol->Name());
            Transcripts->Add(FTranscriptId, kind, text);
        };
    }
    if (FLowPriority)
        FProtocol->SetLowPriority();
    FProtocol->SendAhead(FSendAhead); // the handshake and set-up too, when set before Start
    FProtocol->Start();
}

// If Turn has moved from 7 to 8 while a command stamped 7 is in flight, its answer still reports
// 7.
std::uint32_t TGNUGoEnginPlayer::AnswerTurn() const {
    return FProtocol ? FProtocol->AnswerTag() : Turn;
}

// Needs an existing client; callers test FProtocol first.
TGTPProtocol* TGNUGoEnginPlayer::Ask() {
    FProtocol->Tag = Turn;
    return FProtocol.get();
}

void TGNUGoEnginPlayer::ResetEngine() {
    if (!FProtocol)
        return;
    Ask()->NewGame(Settings);
    // Queued after NewGame, which drops waiting commands and would discard it. An engine that does
    // not list "level" is sent nothing.
    if (FGtpLevel > 0)
        FProtocol->SendIfListed("level " + std::to_string(FGtpLevel));
}

void TGNUGoEnginPlayer::LayPosition(const std::vector<TSetupStone>& stones) {
    if (FProtocol)
        Ask()->LayPosition(stones);
}

// Remembered as well, so that a client created later starts with the same setting.
void TGNUGoEnginPlayer::SendAhead(bool on) {
    FSendAhead = on;
    if (FProtocol)
        FProtocol->SendAhead(on);
}

void TGNUGoEnginPlayer::RequestMove(std::uint8_t colour) {
    if (FProtocol)
        Ask()->GenMove(colour);
    TGoPlayer::RequestMove(colour);
}

void TGNUGoEnginPlayer::CheckLegal(std::uint8_t colour, TPoint point) {
    if (FProtocol)
        Ask()->IsLegal(colour, point);
}

// True does not mean the engine accepted the move; its verdict arrives later through OnPlayed.
bool TGNUGoEnginPlayer::MovePlayed(std::uint8_t colour, TPoint point) {
    if (FProtocol)
        Ask()->Play(colour, point);
    return true;
}

void TGNUGoEnginPlayer::RequestBoard() {
    if (FProtocol)
        Ask()->ShowBoard();
}

// The client takes a hint only while no command waits in its queue, which IsReady reports.
void TGNUGoEnginPlayer::RequestHint(std::uint8_t colour) {
    if (FProtocol)
        Ask()->Hint(colour);
}

void TGNUGoEnginPlayer::TimeLeft(std::uint8_t colour, const TClockReading& reading) {
    if (FProtocol)
        Ask()->TimeLeft(colour, Settings.Time, reading);
}

void TGNUGoEnginPlayer::RequestScore(bool estimate) {
    if (FProtocol)
        Ask()->Score(estimate);
}

// False means that no OnCount will follow; true only that the questions were queued, as the engine
// may still refuse them.
bool TGNUGoEnginPlayer::RequestCount() {
    if (!FProtocol)
        return false;
    Ask()->Count();
    return true;
}
