#pragma once

#include "GameRecorder.h"
#include "GameSettings.h"
#include "GoManager.h"
#include "SgfGame.h"
#include "platform/Event.h"

#include <memory>
#include <vector>

// Puts a game read from a file to a referee of its own before the game manager takes it
// on: the referee checks every move and reports the position after it, so a file with an
// illegal move or stones that are not the handicap is refused while the current game
// goes on untouched.
//
// The conversation is queued at once up to the first set-up after the first move: set-up
// (board, komi, handicap), the set-up position, then for each move the move and the
// position after it. The referee answers in that order. A move it refused leaves the
// position without the mover's stone on the move's point; the first such move, or a
// start position other than the file's stones, ends the replay. A set-up later on waits
// for the position before it: the position it makes is laid down whole (the board
// cleared, every stone played) and the moves up to the next set-up are queued.
//
// OnDone is raised once, from the event loop (never from inside an engine's answer), so
// its handler may destroy the replay. Destroying it earlier drops it silently.
class TSgfReplay {
public:
    explicit TSgfReplay(TEngineFactory engineFactory);
    ~TSgfReplay();
    TSgfReplay(const TSgfReplay&) = delete;
    TSgfReplay& operator=(const TSgfReplay&) = delete;

    Platform::TEvent<TSgfReplay*> OnDone;

    // Starts the referee and queues the replay. False (with Error set and no OnDone) when
    // the referee cannot be started.
    bool Start(const TSgfGame& game);
    bool Running() const { return FRunning; }

    // After OnDone: no error, the settings of the game and its steps — the set-up
    // position first, then one step per move with the referee's position after it.
    const TSgfError& Error() const { return FError; }
    const TGameSettings& Settings() const { return FSettings; }
    const std::vector<TPlayStep>& Steps() const { return FSteps; }

private:
    void PositionArrived(const TBoardPosition& position);
    // Queues the moves from first on, up to the next set-up.
    void QueueMovesFrom(size_t first);
    // The set-up of Moves[index], laid down on the position before it (step index).
    void QueueSetUp(size_t index);
    void Finish(TSgfError error);
    void StopReferee();

    TEngineFactory FEngineFactory;
    std::unique_ptr<TGoPlayer> FReferee;
    TSgfGame FGame;
    TGameSettings FSettings;
    std::vector<TPlayStep> FSteps;
    int FPositions = 0;            // positions arrived so far
    TBoardPosition FSetUpPosition; // what the set-up being laid down should give
    bool FRunning = false;
    TSgfError FError;
    std::shared_ptr<bool> FAlive = std::make_shared<bool>(true);
};
