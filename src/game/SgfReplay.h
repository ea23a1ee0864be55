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
// The whole conversation is queued at once: set-up (board, komi, handicap), the set-up
// position, then for each move the move and the position after it. The referee answers
// in that order. A move it refused leaves the position without the mover's stone on
// the move's point; the first such move, or a start position other than the file's
// stones, ends the replay.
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
    void Finish(TSgfError error);
    void StopReferee();

    TEngineFactory FEngineFactory;
    std::unique_ptr<TGoPlayer> FReferee;
    TSgfGame FGame;
    TGameSettings FSettings;
    std::vector<TPlayStep> FSteps;
    int FPositions = 0; // positions arrived so far
    bool FRunning = false;
    TSgfError FError;
    std::shared_ptr<bool> FAlive = std::make_shared<bool>(true);
};
