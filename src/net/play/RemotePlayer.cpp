/*
 * Turns the game manager's calls into protocol messages and the peer's moves into OnMove. Waiting
 * is set by a move request and cleared by a move, a release or a refusal, so an unrequested move
 * is dropped.
 */
#include "RemotePlayer.h"

#include <algorithm>

TRemoteHumanPlayer::TRemoteHumanPlayer(std::int64_t localId, TDayClock clock)
    : Protocol(std::make_unique<TKestrunProtocol>(localId)), FClock(std::move(clock)) {
    Kind = KindRemoteHuman;
    Touch();
    // Without this start value LastSent would stay at day 0 until the first message.
    LastSent = LastActivity;
}

double TRemoteHumanPlayer::Now() const {
    return DayClockNow(FClock);
}

void TRemoteHumanPlayer::RequestMove(std::uint8_t colour) {
    Waiting = true;
    Protocol->SendGenMove(colour);
    TGoPlayer::RequestMove(colour);
}

bool TRemoteHumanPlayer::MovePlayed(std::uint8_t colour, TPoint point) {
    Protocol->SendPutStone(colour, point);
    return false;
}

bool TRemoteHumanPlayer::Resign() {
    Protocol->SendResign(Colour);
    return true;
}

void TRemoteHumanPlayer::MoveReceived(TPoint point) {
    if (!Waiting)
        return;
    // Cleared before OnMove, because a handler may request the next move at once and that request
    // must stay set.
    Waiting = false;
    OnMove(this, Colour, point, false);
}

bool TRemoteHumanPlayer::SendText(const std::string& text) {
    return Protocol->SendTalk(text);
}

void TRemoteHumanPlayer::Touch() {
    LastActivity = Now();
}

bool TRemoteHumanPlayer::IsSilent() const {
    return Now() - LastActivity > SilenceLimit;
}

bool TRemoteHumanPlayer::IsQuietFor(double days) const {
    // The later time counts: heard from 5 minutes ago but written to 1 minute ago is 1 minute of
    // quiet.
    return Now() - std::max(LastActivity, LastSent) > days;
}

void TRemoteHumanPlayer::Released() {
    // A new game on this connection starts from a clean state: no move is awaited.
    Waiting = false;
    OnReleased(this);
}

void TRemoteHumanPlayer::MoveRefused(TPoint) {
    Waiting = false;
    Protocol->SendClose(CloseIllegalMove);
}
