#include "GoPlayer.h"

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
    Waiting = false;
    OnMove(this, Colour, point, false);
}
