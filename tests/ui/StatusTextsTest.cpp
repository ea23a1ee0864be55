#include "ui/StatusTexts.h"

#include "game/GoManager.h"
#include "platform/Shell.h"
#include "ui/GuardedApplication.h"

#include <gtest/gtest.h>

using namespace StatusTexts;

TEST(StatusTexts, Scores) {
    EXPECT_EQ(EstimateText(-7.5), "估计: 白棋领先7.5子");
    EXPECT_EQ(EstimateText(0), "估计: 平局");
    EXPECT_EQ(ScoreText(12.0), "黑棋领先12子");
    EXPECT_EQ(ScoreText(3.5), "黑棋领先3.5子");
}

TEST(StatusTexts, Turns) {
    EXPECT_EQ(TurnText(2, KindEngine, 1), "计算机正在思考白棋...");
    EXPECT_EQ(TurnText(2, KindLocalHuman, 0), "请走黑棋");
    EXPECT_EQ(TurnText(2, KindRemoteHuman, 0), "对方正在思考...");
    EXPECT_EQ(TurnText(0, KindLocalHuman, 0), "");
}

TEST(StatusTexts, Moves) {
    EXPECT_EQ(MoveText(1, true, "pass"), "白棋弃权一手");
    EXPECT_EQ(MoveText(1, false, "Q16"), "白棋落子:Q16");
    EXPECT_EQ(MoveText(0, false, "D4"), "黑棋落子:D4");
}

TEST(StatusTexts, GameEnds) {
    EXPECT_EQ(GameOverText(GameOverByPasses, -0.5), "对局结束, 白棋领先0.5子");
    EXPECT_EQ(GameOverText(GameOverWhiteWinsByResignation, 0), "白棋中盘胜");
    EXPECT_EQ(GameOverText(GameOverBlackWinsByResignation, 0), "黑棋中盘胜");
    EXPECT_EQ(GameOverText(GameOverConnectionLost, 0), "由于网络连接中断, 对局结束! ");
    EXPECT_FALSE(GameOverText(GameOverEngineStopped, 0).empty());
    EXPECT_EQ(GameOverPanelText(GameOverConnectionLost), "");
    EXPECT_EQ(GameOverPanelText(GameOverBlackWinsByResignation), "黑棋中盘胜");
    EXPECT_EQ(UnexpectedErrorText("x"),
              "程序出现未知错误: x\r建议立即退出本程序,然后重新启动本程序");
}

TEST(StatusTexts, UnexpectedErrorsReachTheUserThroughOneBox) {
    std::string shown;
    Platform::SetShowMessageHandler(
        [&](Platform::TMessageKind, const std::string&, const std::string& text) { shown = text; });
    TGuardedApplication::ReportUnexpectedError("disk full");
    Platform::SetShowMessageHandler({});
    EXPECT_EQ(shown, "程序出现未知错误: disk full\r建议立即退出本程序,然后重新启动本程序");
}
