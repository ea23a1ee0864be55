/*
 * Drives a THumanPlayer directly and watches its events: RequestMove opens a turn by setting
 * Waiting, and the first PlayAt after it reports the move and closes the turn.
 */
#include "game/GoPlayer.h"

#include <gtest/gtest.h>

TEST(HumanPlayer, PlayAtOnlyWhileWaitingAndOnlyOnce) {
    THumanPlayer p;
    p.Colour = White;
    int moves = 0;
    TPoint played;
    p.OnMove = [&](TGoPlayer* sender, std::uint8_t colour, TPoint point, bool hint) {
        EXPECT_EQ(sender, &p);
        EXPECT_EQ(colour, White);
        EXPECT_FALSE(hint);
        played = point;
        ++moves;
    };
    // No move has been requested yet, so this click must raise nothing.
    p.PlayAt({3, 3});
    EXPECT_EQ(moves, 0);
    p.RequestMove(White);
    EXPECT_TRUE(p.Waiting);
    p.PlayAt({4, 4});
    // The click at 4,4 has already cleared Waiting, so this one is dropped and neither the count
    // nor the point changes.
    p.PlayAt({5, 5});
    EXPECT_EQ(moves, 1);
    EXPECT_EQ(played, (TPoint{4, 4}));
    EXPECT_FALSE(p.Waiting);
}

TEST(HumanPlayer, TurnCarriesItsOwnColour) {
    THumanPlayer p;
    p.Colour = White;
    int state = 0, kind = 0, colour = -1;
    p.OnTurn = [&](TGoPlayer*, int s, std::uint8_t k, std::uint8_t c) {
        state = s;
        kind = k;
        colour = c;
    };
    // The request says Black but the player is White: OnTurn must carry the player's Colour, not
    // the argument.
    p.RequestMove(Black);
    EXPECT_EQ(state, 2);
    EXPECT_EQ(kind, KindLocalHuman);
    EXPECT_EQ(colour, White);
}

TEST(HumanPlayer, UnassignedEventsDoNothing) {
    THumanPlayer p;
    EXPECT_EQ(p.Kind, KindLocalHuman);
    EXPECT_EQ(p.NextSequence, 1);
    EXPECT_EQ(p.LastSequence, 1);
    p.RequestMove(Black);
    p.PlayAt({1, 1});
    p.CheckLegal(Black, {1, 1});
    p.RequestBoard();
    p.RequestHint(Black);
    p.RequestScore(true);
    EXPECT_TRUE(p.MovePlayed(Black, PassPoint));
    EXPECT_TRUE(p.Resign());
    EXPECT_TRUE(p.SendText("hi"));
    EXPECT_TRUE(p.IsReady());
}

TEST(HumanPlayer, StartCopiesTheBoardSettings) {
    THumanPlayer p;
    TGameSettings g;
    g.BoardSize = 9;
    g.Handicap = 2;
    g.Komi = 0.5;
    EXPECT_TRUE(p.Start(g, g.Black));
    EXPECT_EQ(p.Settings.BoardSize, 9u);
    EXPECT_EQ(p.Settings.Handicap, 2u);
    EXPECT_EQ(p.Settings.Komi, 0.5);
    // Rule is not set on g, so 1 is the default.
    EXPECT_EQ(p.Settings.Rule, 1);
}
