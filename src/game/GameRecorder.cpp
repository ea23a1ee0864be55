/*
 * Keeps the record as a list of steps and reports the one to show through OnStep. Step n is
 * element n - 1, and FCurrent is 0 only while the list is empty. Reset has to come first, since it
 * adds step 1; until then SetStart and Jump do nothing.
 */
#include "GameRecorder.h"

#include <algorithm>

void TGameRecorder::Reset() {
    FSteps.clear();
    FCurrent = 0;
    Add(Black, PassPoint, TBoardPosition{});
}

void TGameRecorder::SetStart(const TBoardPosition& position) {
    if (FSteps.empty())
        return;
    FSteps.front()->Position = position;
    if (FCurrent == 1)
        Show(1);
}

std::vector<TSetupStone> PositionStones(const TBoardPosition& position, int boardSize) {
    std::vector<TSetupStone> stones;
    // Rows of the position count from the top and Y from the bottom: on a 19-line board row 1
    // becomes Y 19.
    for (int row = 1; row <= boardSize; ++row)
        for (int x = 1; x <= boardSize; ++x)
            if (const std::uint8_t stone = position.At(row, x).Stone; stone != StoneEmpty)
                stones.push_back({stone == StoneBlack ? Black : White, x, boardSize - row + 1});
    return stones;
}

// With ten steps and step 4 shown, steps 10 down to 5 are dropped and the new one becomes step 5.
int TGameRecorder::Add(std::uint8_t colour, TPoint point, const TBoardPosition& position,
                       bool setUp) {
    while (Count() > FCurrent)
        FSteps.pop_back();
    TPlayStep step{colour, point, position};
    step.SetUp = setUp;
    FSteps.push_back(std::make_unique<TPlayStep>(std::move(step)));
    FCurrent = Count();
    Show(FCurrent);
    return Count();
}

const TPlayStep* TGameRecorder::GetStep(int n) const {
    if (n <= 0 || n > Count())
        return nullptr;
    return FSteps[n - 1].get();
}

// Counting starts at step 2 because step 1 is the starting position, so n of 1 or less gives 0.
int TGameRecorder::MovesUpTo(int n) const {
    const int last = std::min(n, Count());
    int moves = 0;
    for (int k = 2; k <= last; ++k)
        moves += FSteps[k - 1]->SetUp ? 0 : 1;
    return moves;
}

void TGameRecorder::SetClockAfter(int n, const TClockReading& reading) {
    if (n <= 0 || n > Count())
        return;
    FSteps[n - 1]->Timed = true;
    FSteps[n - 1]->ClockAfter = reading;
}

int TGameRecorder::Jump(int delta, bool animate) {
    if (FSteps.empty())
        return 0;
    // Lower bound first, as the six record commands expect.
    int target = std::max(FCurrent + delta, 1);
    target = std::min(target, Count());
    // Going from step 5 to step 2 shows 5, 4 and 3 here and 2 after the loop; FCurrent still reads
    // 5 in the handlers called meanwhile.
    for (int i = FCurrent; i != target; i += (target > i ? 1 : -1))
        if (animate)
            Show(i);
    FCurrent = target;
    Show(target);
    return FCurrent;
}

void TGameRecorder::Show(int n) {
    // The handler may pause or repaint; copy what it needs so a Reset inside it is safe.
    const TPlayStep step = *FSteps[n - 1];
    OnStep(this, step.Point, step.Position);
}
