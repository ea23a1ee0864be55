/*
 * Turns a request for a move into OnTurn and an awaited click into OnMove, and brings a player up
 * to a given step of the record.
 */
#include "GoPlayer.h"

#include "GameRecorder.h"

bool TGoPlayer::Start(const TGameSettings& game, const TPlayerSettings& /*player*/) {
    Settings = game.Board();
    return true;
}

void TGoPlayer::RequestMove(std::uint8_t /*colour*/) {
    OnTurn(this, TurnStateToMove, Kind, Colour);
}

void THumanPlayer::RequestMove(std::uint8_t colour) {
    Waiting = true;
    TGoPlayer::RequestMove(colour);
}

void THumanPlayer::PlayAt(TPoint point) {
    if (!Waiting)
        return; // a second click, or a click out of turn
    // Cleared before the event, so that a new request made inside the handler is kept.
    Waiting = false;
    OnMove(this, Colour, point, false);
}

void TellRecord(TGoPlayer& player, const TGameRecorder& record, int upTo) {
    int first = 2;
    // Searched from the end, since the last set-up replaces everything before it: with one at 6
    // and upTo 10, only 7 to 10 are played.
    for (int k = upTo; k >= 2; --k)
        if (const TPlayStep* step = record.GetStep(k); step && step->SetUp) {
            player.LayPosition(
                PositionStones(step->Position, static_cast<int>(player.Settings.BoardSize)));
            first = k + 1;
            break;
        }
    for (int k = first; k <= upTo; ++k)
        if (const TPlayStep* step = record.GetStep(k))
            player.MovePlayed(step->Colour, step->Point);
}
