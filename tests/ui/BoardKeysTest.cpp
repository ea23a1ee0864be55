#include "ui/BoardKeys.h"

#include <gtest/gtest.h>

TEST(BoardKeys, ArrowsMoveTheCursorWithinTheBoard) {
    struct {
        TBoardKey Key;
        bool Ctrl;
        TPoint From;
        bool Handled;
        TPoint To;
    } cases[] = {
        {TBoardKey::Right, true, {17, 5}, true, {19, 5}},   // Ctrl steps 5, limited
        {TBoardKey::Right, false, {19, 5}, false, {19, 5}}, // at the edge: not the board's key
        {TBoardKey::Left, false, {1, 5}, false, {1, 5}},
        {TBoardKey::Left, true, {3, 5}, true, {1, 5}},
        {TBoardKey::Up, false, {3, 5}, true, {3, 6}}, // up is towards the top line
        {TBoardKey::Down, true, {3, 19}, true, {3, 14}},
        // At every edge, with or without Ctrl, the key is left to others.
        {TBoardKey::Up, false, {3, 19}, false, {3, 19}},
        {TBoardKey::Up, true, {3, 19}, false, {3, 19}},
        {TBoardKey::Down, false, {3, 1}, false, {3, 1}},
        {TBoardKey::Down, true, {3, 1}, false, {3, 1}},
        {TBoardKey::Right, true, {19, 5}, false, {19, 5}},
        {TBoardKey::Left, true, {1, 5}, false, {1, 5}},
        {TBoardKey::Right, false, {0, 0}, true, {1, 0}}, // still off the board: a pass
        {TBoardKey::Other, false, {3, 3}, false, {3, 3}},
    };
    for (const auto& c : cases) {
        const TBoardKeyResult r = ApplyBoardKey(c.Key, c.Ctrl, c.From, 19);
        EXPECT_EQ(r.Handled, c.Handled) << int(c.Key) << " from " << c.From.X << "," << c.From.Y;
        EXPECT_EQ(r.Cursor, c.To) << int(c.Key) << " from " << c.From.X << "," << c.From.Y;
        EXPECT_FALSE(r.Play);
    }
}

TEST(BoardKeys, EnterPlaysTheCursorEvenOffTheBoard) {
    const TBoardKeyResult r = ApplyBoardKey(TBoardKey::Enter, false, {0, 0}, 9);
    EXPECT_TRUE(r.Handled);
    EXPECT_TRUE(r.Play);
    EXPECT_TRUE(IsPass(r.Cursor));
}
