#include "GnuGoEngin.h"

#include "settings/Config.h"

#include <sys/stat.h>

namespace {

bool IsFile(const std::string& path) {
    struct stat info;
    return !path.empty() && stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

} // namespace

TGNUGoEnginPlayer::TGNUGoEnginPlayer(std::string settingsFile)
    : FSettingsFile(std::move(settingsFile)) {
    Kind = KindEngine;
}

TGNUGoEnginPlayer::~TGNUGoEnginPlayer() = default;

bool TGNUGoEnginPlayer::IsReady() {
    return !FProtocol || FProtocol->IsIdle();
}

bool TGNUGoEnginPlayer::Start(const TGameSettings& game, const TPlayerSettings& player) {
    TGoPlayer::Start(game, player);
    const TGoEnginConfig engin = TConfig(FSettingsFile).GetEngin(player.EnginIndex);
    if (!IsFile(engin.EnginFile))
        return false;
    CreateProtocol(engin.EnginFile, player.Level);
    ResetEngine();
    return true;
}

void TGNUGoEnginPlayer::CreateProtocol(const std::string& enginFile, int level) {
    FProtocol.reset();
    FProtocol = std::make_unique<TGTPProtocol>(enginFile, level);
    FProtocol->OnGenMove = [this](TGTPProtocol*, std::uint8_t colour, TPoint point, bool hint) {
        OnMove(this, colour, point, hint);
    };
    FProtocol->OnLegal = [this](TGTPProtocol*, std::uint8_t colour, TPoint point, bool legal) {
        OnLegal(this, colour, point, legal);
    };
    FProtocol->OnBoard = [this](TGTPProtocol*, const TBoardPosition& position) {
        OnBoard(this, position);
    };
    FProtocol->OnScore = [this](TGTPProtocol*, int kind, double score) {
        OnScore(this, kind, score);
    };
    FProtocol->OnEngineStopped = [this](TGTPProtocol*, const TStopReason& reason) {
        OnGone(this, reason);
    };
    if (FLowPriority)
        FProtocol->SetLowPriority();
    FProtocol->Start();
}

std::uint32_t TGNUGoEnginPlayer::AnswerTurn() const {
    return FProtocol ? FProtocol->AnswerTag() : Turn;
}

TGTPProtocol* TGNUGoEnginPlayer::Ask() {
    FProtocol->Tag = Turn;
    return FProtocol.get();
}

void TGNUGoEnginPlayer::ResetEngine() {
    if (FProtocol)
        Ask()->NewGame(Settings);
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

bool TGNUGoEnginPlayer::MovePlayed(std::uint8_t colour, TPoint point) {
    if (FProtocol)
        Ask()->Play(colour, point);
    return true;
}

void TGNUGoEnginPlayer::RequestBoard() {
    if (FProtocol)
        Ask()->ShowBoard();
}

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
