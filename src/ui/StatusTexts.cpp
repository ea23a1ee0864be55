#include "StatusTexts.h"

#include "game/GameSettings.h"
#include "game/GoManager.h"
#include "platform/FloatText.h"

namespace StatusTexts {

std::string ColourText(std::uint8_t colour) {
    return colour == 0 ? "黑棋" : "白棋";
}

std::string ScoreText(double score) {
    if (score == 0)
        return "平局";
    if (score > 0)
        return "黑棋领先" + Platform::FloatToText(score) + "子";
    return "白棋领先" + Platform::FloatToText(-score) + "子";
}

std::string EstimateText(double score) {
    return "估计: " + ScoreText(score);
}

std::string TurnText(int state, std::uint8_t kind, std::uint8_t colour) {
    if (state != TurnStateToMove)
        return {};
    switch (kind) {
    case KindEngine:
        return "计算机正在思考" + ColourText(colour) + "...";
    case KindLocalHuman:
        return "请走" + ColourText(colour);
    case KindRemoteHuman:
        return "对方正在思考...";
    default:
        return {};
    }
}

std::string MoveText(std::uint8_t colour, bool isPass, const std::string& vertex) {
    return ColourText(colour) + (isPass ? std::string("弃权一手") : "落子:" + vertex);
}

std::string GameOverText(int kind, double score) {
    switch (kind) {
    case GameOverByPasses:
        return "对局结束, " + ScoreText(score);
    case GameOverWhiteWinsByResignation:
        return "白棋中盘胜";
    case GameOverBlackWinsByResignation:
        return "黑棋中盘胜";
    case GameOverConnectionLost:
        return "由于网络连接中断, 对局结束! ";
    case GameOverEngineStopped:
        return "围棋引擎已停止运行, 对局结束!";
    default:
        return {};
    }
}

std::string GameOverPanelText(int kind) {
    if (kind == GameOverWhiteWinsByResignation || kind == GameOverBlackWinsByResignation)
        return GameOverText(kind, 0);
    return {};
}

std::string UnexpectedErrorText(const std::string& message) {
    return "程序出现未知错误: " + message + "\r建议立即退出本程序,然后重新启动本程序";
}

} // namespace StatusTexts
