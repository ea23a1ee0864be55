#pragma once

#include "BoardTypes.h"
#include "GameClock.h"
#include "GameSettings.h"
#include "platform/Event.h"

#include <cstdint>
#include <memory>
#include <vector>

// One played move and the referee's whole position after it.
struct TPlayStep {
    std::uint8_t Colour = Black;
    TPoint Point = PassPoint;
    TBoardPosition Position;
    // In a timed game, or a game read from a file that tells it: the mover's clock after
    // the move.
    bool Timed = false;
    TClockReading ClockAfter = {};
    // Stones set up (a record read from a file) rather than a move: Point is PassPoint,
    // Colour the side that does not move next, Position the position set up.
    bool SetUp = false;
};

// Every stone of position as a set-up stone (colours of TColor), row by row.
std::vector<TSetupStone> PositionStones(const TBoardPosition& position, int boardSize);

// Every position of the current game, one step per move, and the step the board shows.
// Step 1 is the starting position: empty, or the handicap stones; at step k black is to
// move when k is odd, white in a handicap game, as long as no set-up step comes before
// (after step k > 1 the side other than its Colour moves).
// Stepping back and then adding a move drops the old continuation (no branches).
class TGameRecorder {
public:
    Platform::TEvent<TGameRecorder*, TPoint, const TBoardPosition&> OnStep;

    void Reset();
    // The position before the first move (the handicap stones); shown if step 1 is.
    void SetStart(const TBoardPosition& position);
    int Add(std::uint8_t colour, TPoint point, const TBoardPosition& position, bool setUp = false);
    int Count() const { return static_cast<int>(FSteps.size()); }
    int Current() const { return FCurrent; }
    // N counts from 1; nullptr when out of range.
    const TPlayStep* GetStep(int n) const;
    // The moves up to step n, passes included and set-ups not: the number the move of
    // step n is known by.
    int MovesUpTo(int n) const;
    // Notes the mover's clock after the move of step n; ignored out of range.
    void SetClockAfter(int n, const TClockReading& reading);
    // Moves Current by delta, clamped to the record; with animate every step passed on
    // the way is shown first. The target is always shown. Returns the new Current.
    int Jump(int delta, bool animate);

private:
    void Show(int n);

    std::vector<std::unique_ptr<TPlayStep>> FSteps;
    int FCurrent = 0;
};
