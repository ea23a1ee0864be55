/*
 * Builds the handicap points from a low, a high and a middle line, used for both coordinates.
 */
#include "Handicap.h"

std::vector<TPoint> FixedHandicapStones(int boardSize, int count) {
    if (boardSize < 7 || count < 2 || count > 9 || (boardSize % 2 == 0 && count > 4))
        return {};
    const int low = boardSize < 12 ? 3 : 4;
    // Lines count from 1: size 19 gives 4, 16 and 10, size 9 gives 3, 7 and 5.
    const int high = boardSize + 1 - low;
    const int middle = (boardSize + 1) / 2;
    // Corners first, then the sides, with the centre for odd counts.
    std::vector<TPoint> stones{{low, low}, {high, high}};
    if (count >= 3)
        stones.push_back({low, high});
    if (count >= 4)
        stones.push_back({high, low});
    if (count >= 6) {
        stones.push_back({low, middle});
        stones.push_back({high, middle});
    }
    if (count >= 8) {
        stones.push_back({middle, low});
        stones.push_back({middle, high});
    }
    // Three stones are corners only; five are the four corners and the centre.
    if (count % 2 == 1 && count >= 5)
        stones.push_back({middle, middle});
    return stones;
}
