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

int TGameRecorder::Add(std::uint8_t colour, TPoint point, const TBoardPosition& position) {
    while (Count() > FCurrent)
        FSteps.pop_back();
    FSteps.push_back(std::make_unique<TPlayStep>(TPlayStep{colour, point, position}));
    FCurrent = Count();
    Show(FCurrent);
    return Count();
}

const TPlayStep* TGameRecorder::GetStep(int n) const {
    if (n <= 0 || n > Count())
        return nullptr;
    return FSteps[n - 1].get();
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
