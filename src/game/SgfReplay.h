#pragma once

#include "GameRecorder.h"
#include "GameSettings.h"
#include "GoManager.h"
#include "SgfGame.h"
#include "platform/Event.h"

#include <deque>
#include <memory>
#include <vector>

// Puts a game read from a file to a referee of its own before the game manager takes it
// on: the referee checks every move and reports the position after it, so a file with an
// illegal move or stones that are not the handicap is refused while the current game
// goes on untouched.
//
// The whole conversation is queued at once and goes to the engine without waiting for
// the answers in between: set-up (board, komi, handicap), the set-up position, then the
// moves. The referee answers each move (accepted or refused) and gives its position
// where a move can have taken stones and after the last move; everywhere else the
// position after a move is the one before it with the mover's stone added. The first
// refused move, or a start position other than the file's stones, ends the replay. A
// position of the referee other than the one expected (rules that take stones
// otherwise) starts the replay over the careful way: the position after every move.
//
// A referee that does not answer moves one by one (AnswersMoves false) is always asked
// the careful way: a move it refused leaves the position without the mover's stone on
// the move's point.
//
// A file with set-up after the first move is asked the careful way, and only up to its
// first such set-up at once: the set-up waits for the position before it, the position
// it makes is laid down whole (the board cleared, every stone played) and the moves up to
// the next set-up are queued.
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
    // Asks the referee for the position after every move (set before Start).
    void AskEveryPosition(bool on) { FEveryPosition = on; }
    // True when this replay asked for every position (chosen, or fallen back on).
    bool AskedEveryPosition() const { return FAskingEvery; }

    // After OnDone: no error, the settings of the game and its steps — the set-up
    // position first, then one step per move with the referee's position after it.
    const TSgfError& Error() const { return FError; }
    const TGameSettings& Settings() const { return FSettings; }
    const std::vector<TPlayStep>& Steps() const { return FSteps; }
    // After OnDone without error: the referee, its engine at the last step and its events
    // unbound, for the game manager to take on as the game's referee (LoadRecord);
    // nothing otherwise. One not taken ends with the replay.
    std::unique_ptr<TGoPlayer> TakeReferee();

private:
    // What the referee is asked about a move, planned from the file's stones.
    struct TPlannedMove {
        bool AskPosition = false;
        std::vector<TPoint> Taken; // the stones the move is expected to take
    };

    void QueueAskingWhereNeeded();
    void QueueAskingEvery();
    void PlayedArrived(bool accepted);
    void PositionArrived(const TBoardPosition& position);
    void PositionWhereNeeded(const TBoardPosition& position);
    void PositionOfEveryStep(const TBoardPosition& position);
    // Ends the replay when the start position is not the file's.
    bool StartPositionHolds(const TBoardPosition& position);
    // Ends the replay: the set-up of Moves[index - 1] (0: the start) did not give its
    // position, property's stones are not as the file lays them.
    void SetUpFailed(std::string property, int index);
    // Ends the replay: the referee refused Moves[index - 1].
    void IllegalMove(int index, const TSgfMove& move);
    // The position after move index as expected: the one before it, the mover's stone
    // added and the stones it takes removed.
    TBoardPosition Expected(int index) const;
    // Queues the moves from first on, up to the next set-up.
    void QueueMovesFrom(size_t first);
    // The set-up of Moves[index], laid down on the position before it (step index).
    void QueueSetUp(size_t index);
    // The file's BL/WL and OB/OW as the clock readings of the steps.
    void KeepFileClocks();
    void Finish(TSgfError error);
    void StopReferee();

    TEngineFactory FEngineFactory;
    std::unique_ptr<TGoPlayer> FReferee;
    TSgfGame FGame;
    TGameSettings FSettings;
    std::vector<TPlayStep> FSteps;
    int FPositions = 0; // positions arrived so far
    bool FEveryPosition = false;
    bool FAskingEvery = false;
    std::vector<TPlannedMove> FPlan; // by move
    std::deque<int> FAsked;          // the steps whose positions are on their way, in order
    int FPlayed = 0;                 // moves answered so far
    std::uint32_t FTurn = 0;         // stamped on what is asked; a fresh start drops older answers
    bool FRunning = false;
    TSgfError FError;
    std::shared_ptr<bool> FAlive = std::make_shared<bool>(true);
};
