/*
 * Counts captures by comparing stone totals between neighbouring positions of the record, without
 * looking at groups or liberties.
 */
#include "Captures.h"

#include <algorithm>

namespace {

int StonesOf(const TBoardPosition& position, std::uint8_t stone) {
    int count = 0;
    for (const auto& row : position.Rows)
        for (const TBoardCell& cell : row)
            count += cell.Stone == stone ? 1 : 0;
    return count;
}

} // namespace

TCaptures CapturesUpTo(const TGameRecorder& record, int step) {
    TCaptures captures;
    const int last = std::min(step, record.Count());
    for (int k = 2; k <= last; ++k) {
        const TPlayStep* before = record.GetStep(k - 1);
        const TPlayStep* after = record.GetStep(k);
        // A pass adds no stone, so the + 1 below would count one as lost.
        if (IsPass(after->Point))
            continue;
        const std::uint8_t own = StoneOf(after->Colour);
        const std::uint8_t other = own == StoneBlack ? StoneWhite : StoneBlack;
        // The move adds one stone of its own colour; whatever else changed was taken.
        const int taken =
            std::max(StonesOf(before->Position, other) - StonesOf(after->Position, other), 0);
        // The + 1 is the stone just placed: 10 own stones before and 11 after give 10 + 1 - 11 = 0
        // lost; a one-stone suicide leaves 10, which gives 1.
        const int lost =
            std::max(StonesOf(before->Position, own) + 1 - StonesOf(after->Position, own), 0);
        (after->Colour == Black ? captures.ByBlack : captures.ByWhite) += taken;
        (after->Colour == Black ? captures.ByWhite : captures.ByBlack) += lost;
    }
    return captures;
}
